#pragma once
// The timer service's platform timer on this system: one interval timer of
// the event loop's own timer set, firing on the user-interface thread.
#include "VQ/UIA/App/EventTimerManager.h"
#include "VQ/UIA/App/PlatformTimers.h"

#include <cstdint>

namespace VQ::UIA {

class EventTimerManagerLoopBridge final : public AbstractEventTimerManagerOsBridge {
public:
    EventTimerManagerLoopBridge() = default;
    ~EventTimerManagerLoopBridge() override;

    void setManager(EventTimerManager* manager) { m_manager = manager; }
    void start(int ms) override;
    void stop() override;
    bool running() const { return m_timerId != 0; }

    // The loop: one of the thread's timers fired. Ignored for an unknown id.
    static void onThreadTimer(std::uint64_t timerId);

private:
    EventTimerManager* m_manager = nullptr;
    std::uint64_t m_timerId = 0;
};

// The user-interface thread's timers, which the bridges start.
PlatformTimers& threadTimers();

} // namespace VQ::UIA
