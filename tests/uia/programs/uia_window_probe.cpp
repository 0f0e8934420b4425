// A framework window for tests and measurements. It shows a picture, runs the
// 40 ms timer, reports every framework event with its record on standard
// output (one line each), asks before closing, and refuses a second
// instance. The M key asks a question in a message box, H hides the cursor.
// Options:
//   --refuse-quit N   answer the quit question no N times
//   --first-frame     print the time since process start at the first frame and quit
//   --quit-after MS   call quit() after MS milliseconds
//   --instance ID     the single-instance identifier
// A further argument is what a second instance hands over.
#include "app/TestIcon.h"
#include "VQ/GP/Init.h"
#include "VQ/GP/MessageBox.h"
#include "VQ/GP/ResourceRegistry.h"
#include "VQ/UIA/App/AppModule.h"
#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/Framework.h"
#include "VQ/UIA/App/SingleInstanceGuard.h"
#include "VQ/UIA/Input/InputRecords.h"
#include "VQ/UIA/Window/DeviceContext.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Window/PicturePixels.h"
#include "VQ/UIA/Window/SizeLimits.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowLifetime.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace VQ::UIA;

namespace {

// Holds the command-line options: -1 for quitAfterMs means no timed quit. main fills them, and the
// handlers below read them. The defaults give a probe that never refuses to quit, never quits by
// itself, and uses a fixed single-instance identifier.
struct tOptions {
    int refuseQuit = 0;
    bool firstFrame = false;
    int quitAfterMs = -1;
    std::string instance = "vq-uia-window-probe";
};

// Written only by main before frameworkMain runs. After that, the may-quit handler counts
// refuseQuit down and the first-frame callback reads firstFrame.
tOptions g_options;

// Milliseconds since this process was started by the kernel.
double msSinceProcessStart()
{
    // The kernel's line is one field per space. The exception is the command name in field 2,
    // which is wrapped in parentheses and may itself hold spaces or parentheses, hence the search
    // for the last ')'.
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Field 22 (starttime) counts from field 3, which follows the ")".
    const char* cursor = line.c_str() + close + 2;
    unsigned long long startTicks = 0;
    // Each pass steps past one space-separated field, so starttime is read just before the loop
    // moves beyond field 22. A line that ends early returns -1.
    for (int field = 3; field <= 22; ++field) {
        if (field == 22)
            startTicks = std::strtoull(cursor, nullptr, 10);
        cursor = std::strchr(cursor, ' ');
        if (!cursor)
            return -1;
        ++cursor;
    }
    // starttime is in clock ticks since boot, so it is compared with CLOCK_BOOTTIME, which counts
    // from the same origin. Example: with 100 ticks per second, a starttime of 250000 is 2500000
    // ms after boot, and a boot clock of 2500340 ms gives 340.
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double nowMs = boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The window shows a framework picture, drawn with the picture's own operations.
void drawProbePicture(Picture& picture, int width, int height)
{
    picture.resize(width, height, true);
    // Red rises with x and blue with y, both from 0 to just under 255, with alpha fully opaque.
    // For example, at x 313 of 627 the red part is 313*255/627 = 127.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.row(y)[x] = 0xFF000000u | (static_cast<std::uint32_t>(x * 255 / width) << 16) |
                                static_cast<std::uint32_t>(y * 255 / height);
    // Known colours at known places, for the screenshot checks.
    picture.fillRect(20, 20, 100, 60, 0xFFFF0000);
    picture.fillRect(140, 20, 100, 60, 0xFF00FF00);
    picture.fillRect(260, 20, 100, 60, 0xFF0000FF);
}

class ProbeWindow final : public StandaloneWindow {
public:
    // The picture is drawn once, at the same 627 x 335 that ProbeApplication::init requests as the
    // client size.
    ProbeWindow() { drawProbePicture(m_picture, 627, 335); }

    bool handleEvent(int code, void* data) override
    {
        // Every event is reported before anything handles it, so the output shows the full order
        // even for events this window consumes.
        report(code, data);
        // The base handler runs for every code first. Its result is what the cases below return
        // when this window adds nothing of its own.
        const bool standalone = StandaloneWindow::handleEvent(code, data);
        switch (code) {
        case EventCode::kWindowCreated:
            // The timer is tied to the window's life: it starts on creation and is removed on
            // destruction with the handle kept in m_timer.
            m_timer = Application::instance()->timers().addTimer(this, 0, -10);
            return true;
        case EventCode::kWindowDestroyed:
            Application::instance()->timers().removeTimer(this, m_timer);
            return standalone;
        case EventCode::kKeyDown:
            // H hides the cursor (for dragging past the screen edge).
            if (static_cast<tKeyRecord*>(data)->code == 'H') {
                setCursor(12);
                std::printf("cursor hidden\n");
                return true;
            }
            // M asks a question in a message box.
            if (static_cast<tKeyRecord*>(data)->code == 'M') {
                // The call returns only with the answer. The answer's text is printed, so the
                // chosen button shows in the output.
                const auto answer = VQ::GP::messageBox("Go on?", VQ::GP::eMessageBoxButtons::YesNo,
                                                       VQ::GP::eMessageBoxAnswer::Yes, VQ::GP::eMessageBoxIcon::Question,
                                                       "Probe question");
                std::printf("answer %s\n", std::string(VQ::GP::messageBoxAnswerText(answer)).c_str());
                return true;
            }
            return standalone;
        case EventCode::kTimer:
            // Prints the first tick and then every 25th, which with the 40 ms timer is about once
            // a second.
            if (++m_ticks == 1 || m_ticks % 25 == 0)
                std::printf("tick %d\n", m_ticks);
            return true;
        case EventCode::kPaint: {
            auto* context = static_cast<DeviceContext*>(data);
            // Every paint copies the whole picture; report has already printed which rectangle was
            // asked for.
            context->drawPicture(PicturePixels(m_picture));
            if (!m_painted) {
                m_painted = true;
                // On the next pass of the loop: the frame has been presented.
                std::uint64_t id = 0;
                // A zero delay runs the callback on a later pass of the loop, after this paint.
                // The id it fills is not kept, so this call is never cancelled.
                Application::instance()->callAfter(id, 0, [] {
                    std::printf("first-frame %.1f\n", msSinceProcessStart());
                    if (g_options.firstFrame)
                        Application::instance()->quit();
                });
            }
            return true;
        }
        default:
            return standalone;
        }
    }

private:
    // Casts each event's data to the record type that belongs to its code and prints one line with
    // the code number and the record's fields. Codes without a case print only their number.
    static void report(int code, void* data)
    {
        switch (code) {
        case EventCode::kMouseButton: {
            const auto& r = *static_cast<tButtonRecord*>(data);
            std::printf("event %d x=%d y=%d mods=0x%08x button=%d kind=%d\n", code, r.x, r.y, r.modifiers,
                        r.button, r.kind);
            break;
        }
        case EventCode::kMouseDrag:
        case EventCode::kMouseMove:
        case EventCode::kMouseEnter:
        case EventCode::kMouseLeave: {
            const auto& r = *static_cast<tPositionRecord*>(data);
            std::printf("event %d x=%d y=%d mods=0x%08x\n", code, r.x, r.y, r.modifiers);
            break;
        }
        case EventCode::kMouseWheel: {
            const auto& r = *static_cast<tWheelRecord*>(data);
            std::printf("event %d x=%d y=%d mods=0x%08x delta=%d vertical=%d\n", code, r.x, r.y, r.modifiers,
                        r.delta, r.vertical);
            break;
        }
        case EventCode::kKeyDown: {
            const auto& r = *static_cast<tKeyRecord*>(data);
            std::printf("event %d code=0x%08x physical=0x%08x first=%d\n", code, static_cast<unsigned>(r.code),
                        static_cast<unsigned>(r.physicalKey), r.firstPress ? 1 : 0);
            break;
        }
        case EventCode::kKeyUp: {
            const auto& r = *static_cast<tKeyUpRecord*>(data);
            std::printf("event %d code=0x%08x physical=0x%08x\n", code, static_cast<unsigned>(r.code),
                        static_cast<unsigned>(r.physicalKey));
            break;
        }
        case EventCode::kText:
            std::printf("event %d text=%s\n", code, static_cast<std::string*>(data)->c_str());
            break;
        case EventCode::kModifiers:
            std::printf("event %d mask=0x%08x\n", code, static_cast<tModifiersRecord*>(data)->mask);
            break;
        // Timer events print nothing here; handleEvent prints a sample of ticks instead.
        case EventCode::kTimer:
            break;
        case EventCode::kPaint: {
            const tRect rect = static_cast<DeviceContext*>(data)->paintRect();
            std::printf("event %d rect=%d,%d,%d,%d\n", code, rect.left, rect.top, rect.right, rect.bottom);
            break;
        }
        default:
            std::printf("event %d\n", code);
            break;
        }
    }

    Picture m_picture;
    // Handle returned by addTimer, needed to remove the same timer on kWindowDestroyed.
    EventTimer* m_timer = nullptr;
    int m_ticks = 0;
    // Set by the first paint, so the first-frame time is scheduled only once.
    bool m_painted = false;
};

class ProbeApplication final : public Application {
public:
    ProbeApplication() { m_name = "UIA Probe"; }

    bool init() override
    {
        // Base initialisation must succeed first; a false return ends start-up.
        if (!Application::init())
            return false;
        // A true result means another process already holds the identifier. This one prints a
        // marker and returns false, so it never creates a window.
        if (guardSingleInstance(g_options.instance, 0)) {
            std::printf("second-instance\n");
            return false;
        }
        // The unique_ptr's ownership moves to keepUntilDestroyed; the returned raw pointer is used
        // to create and show the window below.
        auto* window = keepUntilDestroyed(std::make_unique<ProbeWindow>());
        WindowCreateParams params;
        params.flags = CreateFlag::kSize | CreateFlag::kClientSize | CreateFlag::kTitle;
        params.options = CreateOption::kFixedSize;
        params.mixedDpiHosting = 1;
        // The same 627 x 335 as the picture, with a fixed size.
        params.rect = {0, 0, 627, 335};
        params.title = m_name;
        if (!window->create(params)) {
            std::printf("create-failed\n");
            return false;
        }
        // Icon 1 is the PNG that main registered under ICON before the framework started. The
        // printed 1 or 0 says whether setIcon succeeded.
        std::printf("icon %d\n", window->setIcon(1) ? 1 : 0);
        window->show(true);
        if (g_options.quitAfterMs >= 0) {
            std::uint64_t id = 0;
            // The option is in milliseconds and is multiplied by 1000 for callAfter's delay, so
            // --quit-after 500 passes 500000.
            callAfter(id, g_options.quitAfterMs * 1000LL, [this] { quit(); });
        }
        // Printed last, after create and show, so this line appears only when init succeeds.
        std::printf("ready\n");
        return true;
    }

    bool handleEvent(int code, void* data) override
    {
        switch (code) {
        case EventCode::kMayQuit:
            // Writing false through the data pointer refuses the quit; leaving it untouched allows
            // it. Each refusal uses up one of the N, so with --refuse-quit 2 the first two
            // requests are refused and the third is allowed.
            if (g_options.refuseQuit > 0) {
                --g_options.refuseQuit;
                *static_cast<bool*>(data) = false;
                std::printf("may-quit refused\n");
            } else {
                std::printf("may-quit yes\n");
            }
            return true;
        case EventCode::kOpenPath: {
            std::string utf8;
            // Each UTF-16 unit below 0x80 is kept as its ASCII byte and every other unit becomes
            // '?'. A character outside the BMP therefore prints as two '?'.
            for (char16_t unit : *static_cast<std::u16string*>(data))
                utf8.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
            std::printf("open-path %s\n", utf8.c_str());
            return true;
        }
        case EventCode::kOpenUrl:
            std::printf("open-url %s\n", static_cast<std::string*>(data)->c_str());
            return true;
        case EventCode::kAppActivated:
        case EventCode::kAppDeactivated:
            std::printf("app %d\n", code);
            return true;
        default:
            // Codes not handled here go to the base handler.
            return Application::handleEvent(code, data);
        }
    }
};

class ProbeModule final : public AppModule {
public:
    bool init() override
    {
        // The layers start bottom-up, as in the program.
        m_platformBase = VQ::GP::Init_GP("UIA Probe");
        // A failed platform base is only reported. Start-up carries on, and shutdown then skips
        // Exit_GP.
        if (!m_platformBase)
            std::printf("platform-base-failed\n");
        if (!initFramework()) {
            std::printf("framework-failed\n");
            return false;
        }
        // The application object is made only after both layers have started.
        return setApplication(std::make_unique<ProbeApplication>());
    }

    void shutdown(bool) override
    {
        // Teardown runs in the reverse order of init: application, framework, then the platform
        // base if it started.
        releaseApplication();
        exitFramework();
        if (m_platformBase)
            VQ::GP::Exit_GP();
        std::printf("shutdown\n");
    }

private:
    bool m_platformBase = false;
};

ProbeModule g_module;

} // namespace

// Under LeakSanitizer: the D-Bus connection SDL opens keeps a buffer to the
// end of the process, which is not ours to free.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv)
{
    // Line buffering sends each printf line to a pipe as soon as it ends, so a reader sees events
    // as they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Registered before frameworkMain, so setIcon(1) in init finds it.
    VQ::GP::ResourceRegistry::instance().add("ICON", 1u, VQ::UIA::Test::kTestIconPng,
                                             sizeof VQ::UIA::Test::kTestIconPng);
    // argv[0] plus every argument not recognised below is passed on. An option missing its value
    // is passed on too, for example a trailing --quit-after.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--refuse-quit" && i + 1 < argc)
            g_options.refuseQuit = std::atoi(argv[++i]);
        else if (option == "--first-frame")
            g_options.firstFrame = true;
        else if (option == "--quit-after" && i + 1 < argc)
            g_options.quitAfterMs = std::atoi(argv[++i]);
        else if (option == "--instance" && i + 1 < argc)
            g_options.instance = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    // The framework gets only the remaining arguments, never the probe's own options.
    return frameworkMain(static_cast<int>(rest.size()), rest.data());
}
