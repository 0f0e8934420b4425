/*
 * Brings the platform layer up and down, and holds the process language code and command line. It
 * also runs the application module. frameworkMain stores the arguments, then startUp picks the
 * language from the module and the user interface language id, runs the module's init and records
 * the result. The application runs only if init succeeded, and shutdown is called either way with
 * that result. exitFramework tears down adopted windows, async targets, the platform and queued
 * messages, in that order.
 */
#include "VQ/UIA/App/Framework.h"

#include "VQ/UIA/App/AppModule.h"
#include "VQ/UIA/App/AsyncEventTargets.h"
#include "VQ/UIA/App/MessageQueue.h"
#include "VQ/UIA/Input/KeyTables.h"
#include "VQ/UIA/Window/WindowLifetime.h"
#include "VQ/GP/Language.h"
#include "src/App/PlatformLayer.h"

#include <mutex>

namespace VQ::UIA {

namespace {

bool g_initialised = false;
std::mutex g_languageMutex;
std::string g_languageCode;
std::vector<std::string> g_arguments;

// Cuts at a character boundary, so that a long code never ends in half a
// UTF-8 sequence.
std::string cutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

} // namespace

bool initFramework()
{
    // After a successful init, later calls return true without running platformInit again.
    if (g_initialised)
        return true;
    // The platform's video layer comes first here: it carries the keyboard
    // layout the key tables are filled from.
    if (!DETAIL::platformInit()) {
        // A failed init runs the full teardown path, so g_initialised stays false.
        exitFramework();
        return false;
    }
    keyTables().refill(DETAIL::layoutCharacter);
    g_initialised = true;
    return true;
}

void exitFramework()
{
    // Windows still open are closed while the platform can still do it.
    DETAIL::destroyAdoptedWindows();
    clearAsyncTargets();
    DETAIL::platformExit();
    messageQueue().clear();
    g_initialised = false;
}

bool frameworkInitialised() { return g_initialised; }

std::string resolveLanguageCode(std::string_view code, std::uint16_t userLanguageId)
{
    // An explicit code wins over the language id, cut to at most 15 bytes.
    if (!code.empty())
        return cutUtf8(code, 15);
    // Only the low 10 bits are compared, so 0x0407 and 0x0C07 both reduce to 7 and give "DEU". Any
    // id not listed gives "ENG".
    switch (userLanguageId & 0x3FF) {
    case 7:
        return "DEU";
    case 10:
        return "SPA";
    case 12:
        return "FRA";
    case 16:
        return "ITA";
    case 17:
        return "JPN";
    default:
        return "ENG";
    }
}

void setProcessLanguageCode(std::string code)
{
    // The mutex lets readers on other threads see either the old string or the new one, never half
    // of each.
    std::lock_guard lock(g_languageMutex);
    g_languageCode = std::move(code);
}

std::string processLanguageCode()
{
    // Returns a copy taken under the lock, not a reference to the shared string.
    std::lock_guard lock(g_languageMutex);
    return g_languageCode;
}

const std::vector<std::string>& commandLineArguments() { return g_arguments; }

void setCommandLineArguments(std::vector<std::string> arguments) { g_arguments = std::move(arguments); }

bool startUp()
{
    AppModule* module = AppModule::instance();
    if (!module)
        return false;
    const bool fromSettings = module->wantsLocaleSetting();
    setProcessLanguageCode(resolveLanguageCode(module->languageCode(fromSettings), GP::userInterfaceLanguageId()));
    const bool ok = module->init();
    module->setInitOk(ok);
    return ok;
}

int frameworkMain(int argc, char** argv)
{
    std::vector<std::string> arguments;
    // A null argv entry becomes an empty string, so the vector always holds argc entries in their
    // original order.
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    setCommandLineArguments(std::move(arguments));
    AppModule* module = AppModule::instance();
    // Without a module, neither startUp nor shutdown is called.
    if (!module)
        return 0;
    if (startUp()) {
        if (IApplication* application = module->application())
            application->run();
    }
    // shutdown runs even after a failed init; initOk tells it which case it is in.
    module->shutdown(module->initOk());
    return 0;
}

} // namespace VQ::UIA
