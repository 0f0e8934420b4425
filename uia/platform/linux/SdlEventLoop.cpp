#include "SdlEventLoop.h"

#include "SdlWindowImpl.h"

#include "VQ/GP/Clock.h"
#include "VQ/GP/DeviceNotification.h"
#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/EventTimerManagerLoopBridge.h"
#include "VQ/UIA/App/LoopWaker.h"
#include "VQ/UIA/App/MessageQueue.h"
#include "VQ/UIA/Input/KeyTables.h"
#include "VQ/UIA/Window/Monitors.h"
#include "VQ/UIA/Window/WindowLifetime.h"
#include "src/Platform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace VQ::UIA::DETAIL {

namespace {

std::atomic<Uint32> g_wakeEvent{static_cast<Uint32>(-1)};
bool g_applicationActive = false;

// Without timers the loop still looks at the device notifications now and
// then: their descriptor is not among SDL's.
constexpr int kNotificationPollMs = 250;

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
    if (event.type == g_wakeEvent.load())
        return;
    if (event.type == SDL_KEYMAPCHANGED) {
        keyTables().refill(layoutCharacter);
        return;
    }
    if (event.type == SDL_DISPLAYEVENT) {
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
            std::int32_t command = message.param & 0xFFFF;
            window->sendEvent(EventCode::kCommand, &command, true);
        }
        break;
    }
}

void paintWindow(SdlWindowImpl& window) { window.paint(); }

int waitTimeoutMs(Application& application)
{
    const auto now = GP::clock().now();
    std::optional<GP::Clock::duration> next = threadTimers().timeUntilNext(now);
    if (auto call = application.internalWindow().timers().timeUntilNext(now); call && (!next || *call < *next))
        next = call;
    int timeout = -1;
    if (next)
        timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next).count());
    if (GP::notificationFd() >= 0 && (timeout < 0 || timeout > kNotificationPollMs))
        timeout = kNotificationPollMs;
    return timeout;
}

class LoopWakerScope {
public:
    LoopWakerScope()
    {
        // The loop looks at its queue and timers before every wait, so its
        // own thread need not wake it.
        setLoopWaker([loopThread = std::this_thread::get_id()] {
            if (std::this_thread::get_id() != loopThread)
                pushWakeEvent();
        });
    }
    ~LoopWakerScope() { setLoopWaker(nullptr); }
    LoopWakerScope(const LoopWakerScope&) = delete;
    LoopWakerScope& operator=(const LoopWakerScope&) = delete;
};

} // namespace

void pushWakeEvent()
{
    if (g_wakeEvent.load() == static_cast<Uint32>(-1))
        return;
    SDL_Event event{};
    event.type = g_wakeEvent.load();
    SDL_PushEvent(&event);
}

bool registerWakeEvent()
{
    if (g_wakeEvent.load() != static_cast<Uint32>(-1))
        return true;
    const Uint32 type = SDL_RegisterEvents(1);
    if (type == static_cast<Uint32>(-1))
        return false;
    g_wakeEvent = type;
    return true;
}

int runEventLoop(Application& application)
{
    LoopWakerScope waker;
    MessageQueue& queue = messageQueue();
    bool quitPosted = false;
    const auto afterDispatch = [&] {
        sweepRetiredWindows();
        if (application.quitRequested() && !quitPosted) {
            queue.postQuit(0);
            quitPosted = true;
        }
    };
    for (;;) {
        GP::dispatchNotifications();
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
        if (queue.takeQuit())
            break;
        if (!queue.empty())
            continue;
        SDL_WaitEventTimeout(nullptr, waitTimeoutMs(application));
    }
    sweepRetiredWindows();
    return 0;
}

} // namespace VQ::UIA::DETAIL
