#pragma once
// The periodic timer service: one platform timer at the resolution (40 ms)
// drives every framework timer; each node counts down by the resolution and
// sends event 2 to its target when it runs out. Runs on the user-interface
// thread only.
#include "VQ/UIA/App/EventTarget.h"

#include <cstdint>
#include <list>
#include <memory>

namespace VQ::UIA {

// The node's address is the timer handle: the target receives it with every
// tick and removes the timer with it.
struct EventTimer {
    std::int32_t period = 0;    // ms, a multiple of the resolution
    std::int32_t countdown = 0; // ms
    std::int32_t priority = 0;
    EventTarget* target = nullptr;
    std::int32_t busy = 0; // ticks running through this node
    bool dead = false;     // removed while busy; freed once the tick has left it
};

// Payload of event 2.
struct tTimerEvent {
    EventTimer* timer = nullptr;
    std::int32_t periodMs = 0;
};

class AbstractEventTimerManagerOsBridge {
public:
    virtual ~AbstractEventTimerManagerOsBridge() = default;
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual void captureDpiContext() {}
};

class EventTimerManager {
public:
    static constexpr int kDefaultResolution = 40;

    explicit EventTimerManager(std::unique_ptr<AbstractEventTimerManagerOsBridge> bridge);
    ~EventTimerManager();
    EventTimerManager(const EventTimerManager&) = delete;
    EventTimerManager& operator=(const EventTimerManager&) = delete;

    // The manager constructed last and not yet destroyed, or null.
    static EventTimerManager* current();

    EventTimer* addTimer(EventTarget* target, int periodMs, int priority);
    // Ignored unless timer is a live handle of target.
    void removeTimer(EventTarget* target, EventTimer* timer);

    // One platform timer period has passed.
    void tick();
    // Ticks at once when the platform timer has fallen more than two
    // periods behind (a flood of posted work can starve it).
    void catchUp();

    // Ignored while a timer exists and for 0. Returns whether it was taken.
    bool setResolution(int ms);
    int resolution() const { return m_resolution; }
    bool empty() const { return m_timers.empty(); }
    std::size_t size() const { return m_timers.size(); }
    AbstractEventTimerManagerOsBridge* bridge() const { return m_bridge.get(); }

    // The period a request turns into: at least one resolution, otherwise
    // the nearest multiple, halves rounding down.
    static int roundPeriod(int requestedMs, int resolutionMs);
    // Counts one node down by elapsed ms; fires its target when it runs out,
    // or skips this firing when it overshot by more than half of elapsed.
    static void step(EventTimer& timer, int elapsedMs);

private:
    std::list<EventTimer>::iterator find(const EventTimer* timer);
    void erase(std::list<EventTimer>::iterator it);

    std::unique_ptr<AbstractEventTimerManagerOsBridge> m_bridge;
    int m_resolution = kDefaultResolution;
    std::int64_t m_lastTick = 0; // 100 ns clock ticks
    std::list<EventTimer> m_timers; // highest priority first
    EventTimerManager* m_previousCurrent = nullptr;
};

} // namespace VQ::UIA
