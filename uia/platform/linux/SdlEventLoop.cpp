/*
 * Runs the application's main loop on SDL. Each pass serves device notifications and the own X11
 * connection, then due timers, then one queued framework message or one SDL event, and paints only
 * when both queues are empty. With nothing left, it sleeps in poll() on an eventfd any thread can
 * signal through wakeLoopNow, the display descriptor, the notification descriptor and the X11
 * connection, with the nearest timer as timeout. initLoopWake must succeed before the loop runs,
 * and exitLoopWake closes the descriptor afterwards.
 */
#include "SdlEventLoop.h"

#include "SdlWindowImpl.h"
#include "X11Connection.h"

#include "VQ/GP/Clock.h"
#include "VQ/GP/DeviceNotification.h"
#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/AsyncEventTargets.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/EventTimerManagerLoopBridge.h"
#include "VQ/UIA/App/LoopWaker.h"
#include "VQ/UIA/App/MessageQueue.h"
#include "VQ/UIA/Input/KeyTables.h"
#include "VQ/UIA/Window/Monitors.h"
#include "VQ/UIA/Window/WindowLifetime.h"
#include "src/App/PlatformLayer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace VQ::UIA::DETAIL {

namespace {

std::atomic<int> g_wakeFd{-1};
std::atomic<int> g_displayFd{-1};
// True while some window of this application has focus. It is only touched on the loop's thread.
bool g_applicationActive = false;

// Display connections this loop cannot sleep on (drivers other than X11)
// are looked at this often.
constexpr int kUnknownDisplayPollMs = 10;

// Gives null for event types without a window and for ids no longer registered, so events for
// destroyed windows are dropped.
SdlWindowImpl* windowOf(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return SdlWindowImpl::fromId(event.window.windowID);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return SdlWindowImpl::fromId(event.key.windowID);
    case SDL_TEXTINPUT:
        return SdlWindowImpl::fromId(event.text.windowID);
    case SDL_MOUSEMOTION:
        return SdlWindowImpl::fromId(event.motion.windowID);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return SdlWindowImpl::fromId(event.button.windowID);
    case SDL_MOUSEWHEEL:
        return SdlWindowImpl::fromId(event.wheel.windowID);
    default:
        return nullptr;
    }
}

// Sends the application events only on a change of state, so repeated focus gains send nothing
// more.
void trackActivation(Application& application, const SDL_WindowEvent& event)
{
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED && !g_applicationActive) {
        g_applicationActive = true;
        application.sendEvent(EventCode::kAppActivated, nullptr);
    } else if (event.event == SDL_WINDOWEVENT_FOCUS_LOST && g_applicationActive) {
        g_applicationActive = false;
        application.sendEvent(EventCode::kAppDeactivated, nullptr);
    }
}

void dispatchSdlEvent(Application& application, const SDL_Event& event)
{
    if (event.type == SDL_KEYMAPCHANGED) {
        keyTables().refill(layoutCharacter);
        return;
    }
    if (event.type == SDL_DISPLAYEVENT) {
        // Monitors are gathered again only if a list was ever built.
        if (monitorListExists()) {
            gatherMonitors();
            application.sendEvent(EventCode::kDisplayChanged, nullptr);
        }
        return;
    }
    SdlWindowImpl* window = windowOf(event);
    if (!window)
        return;
    if (event.type == SDL_WINDOWEVENT) {
        trackActivation(application, event.window);
        window->handleWindowEvent(event.window);
    } else {
        window->handleInput(event);
    }
}

void dispatchMessage(Application& application, const tMessage& message)
{
    switch (message.kind) {
    case eMessageKind::PostedWork:
        application.internalWindow().runPostedWork();
        break;
    case eMessageKind::Command:
        // A command for a window that is gone is dropped with it.
        if (SdlWindowImpl* window = SdlWindowImpl::fromId(message.windowId)) {
            // Only the low 16 bits of param carry the command.
            std::int32_t command = message.param & 0xFFFF;
            window->sendEvent(EventCode::kCommand, &command, true);
        }
        break;
    case eMessageKind::AsyncEvent:
        deliverAsyncEvent(message.windowId, message.param);
        break;
    }
}

void paintWindow(SdlWindowImpl& window) { window.paint(); }

// Takes the nearest of the thread timers and the internal window's timers, rounded up so the sleep
// never ends just before a timer is due (2.3 ms becomes 3). Returns -1, meaning wait forever, when
// there is none. Without a known display descriptor and with a window open, it is capped at 10 ms
// so SDL's events are still looked at: a timer due in 50 ms gives 10.
int waitTimeoutMs(Application& application)
{
    const auto now = GP::clock().now();
    std::optional<GP::Clock::duration> next = threadTimers().timeUntilNext(now);
    if (auto call = application.internalWindow().timers().timeUntilNext(now); call && (!next || *call < *next))
        next = call;
    int timeout = -1;
    if (next)
        timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next).count());
    if (g_displayFd.load() < 0 && SdlWindowImpl::anyOpen() && (timeout < 0 || timeout > kUnknownDisplayPollMs))
        timeout = kUnknownDisplayPollMs;
    return timeout;
}

// Sleeps until the display, a wake-up or a device notification has
// something, or the timeout passes.
void sleep(int timeoutMs)
{
    // At most four descriptors; negative ones are left out.
    pollfd fds[4];
    nfds_t count = 0;
    X11Connection* own = X11Connection::ifOpen();
    for (int fd : {g_wakeFd.load(), g_displayFd.load(), GP::notificationFd(), own ? own->fd() : -1})
        if (fd >= 0)
            fds[count++] = pollfd{fd, POLLIN, 0};
    ::poll(fds, count, timeoutMs);
    // Reading resets the eventfd counter so the next sleep blocks again. The descriptor is
    // non-blocking, so this returns at once when nobody woke the loop.
    if (g_wakeFd.load() >= 0) {
        std::uint64_t wakes = 0;
        (void)!::read(g_wakeFd.load(), &wakes, sizeof wakes);
    }
}

// Makes wakeLoopNow the loop waker for exactly the loop's lifetime, on every way out.
class LoopWakerScope {
public:
    LoopWakerScope() { setLoopWaker(&wakeLoopNow); }
    ~LoopWakerScope() { setLoopWaker(nullptr); }
    LoopWakerScope(const LoopWakerScope&) = delete;
    LoopWakerScope& operator=(const LoopWakerScope&) = delete;
};

} // namespace

bool initLoopWake()
{
    // A second call keeps the existing descriptor.
    if (g_wakeFd.load() < 0)
        g_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return g_wakeFd.load() >= 0;
}

void exitLoopWake()
{
    // The descriptor is taken out before it is closed, so later wakeLoopNow calls find -1 and do
    // nothing.
    const int fd = g_wakeFd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    // A new start waits for a window to report the display again.
    g_displayFd = -1;
}

void wakeLoopNow()
{
    const int fd = g_wakeFd.load();
    if (fd < 0)
        return;
    // Each write adds 1 to the counter, so several wakes before one sleep end only that sleep.
    const std::uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
}

void setDisplayFd(int fd) { g_displayFd = fd; }

int runEventLoop(Application& application)
{
    LoopWakerScope waker;
    setX11WaitHook([] { SdlWindowImpl::forEach(&paintWindow); });
    MessageQueue& queue = messageQueue();
    bool quitPosted = false;
    // Runs after every unit of work: retired windows are swept, and a quit request posts the quit
    // message once only.
    const auto afterDispatch = [&] {
        sweepRetiredWindows();
        if (application.quitRequested() && !quitPosted) {
            queue.postQuit(0);
            quitPosted = true;
        }
    };
    for (;;) {
        GP::dispatchNotifications();
        if (X11Connection* own = X11Connection::ifOpen())
            own->dispatchPending();
        const auto now = GP::clock().now();
        for (std::uint64_t id : threadTimers().takeDue(now)) {
            EventTimerManagerLoopBridge::onThreadTimer(id);
            afterDispatch();
        }
        for (std::uint64_t id : application.internalWindow().timers().takeDue(now)) {
            application.internalWindow().onTimer(id);
            afterDispatch();
        }
        if (auto message = queue.take()) {
            if (message->kind == eMessageKind::PostedWork)
                application.timers().catchUp();
            dispatchMessage(application, *message);
            afterDispatch();
            // One message per pass, so notifications and timers are checked again between
            // messages.
            continue;
        }
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            dispatchSdlEvent(application, event);
            afterDispatch();
            continue;
        }
        // Painting waits until nothing else does.
        SdlWindowImpl::forEach(&paintWindow);
        afterDispatch();
        // The quit message is taken only after a pass that found both queues empty and painted.
        if (queue.takeQuit())
            break;
        if (!queue.empty())
            continue;
        // Drains what the display connection holds, so that the sleep
        // below only waits for what is still to come.
        SDL_PumpEvents();
        // Events already read from the display socket would not wake poll, so the loop goes round
        // again instead of sleeping.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            continue;
        sleep(waitTimeoutMs(application));
    }
    // Sweeps windows retired by the final pass.
    sweepRetiredWindows();
    return 0;
}

} // namespace VQ::UIA::DETAIL
