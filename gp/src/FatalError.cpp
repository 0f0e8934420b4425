#include "VQ/GP/FatalError.h"

#include "VQ/GP/Assertion.h"
#include "VQ/GP/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VQ::GP {

namespace {

constexpr std::size_t kTextLimit = 1024;

std::atomic<int> g_nesting{1};
std::atomic<FatalErrorCallback> g_callback{nullptr};
std::atomic<FatalErrorExitHook> g_exitHook{nullptr};

// Texts may come from corrupted memory: only short ASCII is trusted.
// strnlen stops at the terminator, so nothing past it is read.
const char* usable(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = strnlen(text, kTextLimit);
    if (length == kTextLimit)
        return nullptr;
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) > 127)
            return nullptr;
    }
    return text;
}

[[noreturn]] void endProcess()
{
    std::fflush(nullptr);
    fcloseall();
    // No static destructors: other threads may still be using those objects.
    std::_Exit(1);
}

} // namespace

void setFatalErrorCallback(FatalErrorCallback callback)
{
    g_callback.store(callback);
}

void setFatalErrorExitHook(FatalErrorExitHook hook)
{
    g_exitHook.store(hook);
}

void fatalError(const char* file, int line, const char* text, std::intptr_t value)
{
    file = usable(file);
    text = usable(text);

    if (Assertion::throwing())
        throw Assertion::exception(file ? file : "", line, text ? std::optional<std::string>(text) : std::nullopt);

    if (g_nesting.fetch_sub(1) - 1 < 0)
        endProcess(); // failed while handling a fatal error

    if (const auto callback = g_callback.load())
        callback(file, line, text, value);

    char message[kTextLimit];
    if (text)
        std::snprintf(message, sizeof message, "Error %s:%d\n\n%s", file ? file : "", line, text);
    else
        std::snprintf(message, sizeof message, "Error %s:%d", file ? file : "", line);
    messageBox(message, eMessageBoxButtons::OK, eMessageBoxAnswer::OK, eMessageBoxIcon::None);

    if (const auto hook = g_exitHook.load())
        hook();
    endProcess();
}

} // namespace VQ::GP
