/*
 * Runs periodic timers from one shared tick of m_resolution milliseconds. Timers live in a
 * std::list ordered by descending priority, so the returned pointers stay valid until erased; the
 * OS bridge is started with the first timer and stopped when the list empties. A timer removed
 * while its event is being sent is only marked dead and erased by tick once it is no longer busy.
 * Managers nest: each one becomes current and restores the previous one when destroyed.
 */
#include "VQ/UIA/App/EventTimerManager.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/GP/Clock.h"

#include <cstdlib>

namespace VQ::UIA {

namespace {

EventTimerManager* g_current = nullptr;

std::int64_t nowInClockTicks()
{
    return GP::clock().now().time_since_epoch().count() / 100;
}

} // namespace

EventTimerManager::EventTimerManager(std::unique_ptr<AbstractEventTimerManagerOsBridge> bridge)
    : m_bridge(std::move(bridge)), m_previousCurrent(g_current)
{
    g_current = this;
}

EventTimerManager::~EventTimerManager()
{
    if (!m_timers.empty() && m_bridge)
        m_bridge->stop();
    // The previous manager is restored only if this one is still current.
    if (g_current == this)
        g_current = m_previousCurrent;
}

EventTimerManager* EventTimerManager::current() { return g_current; }

// Rounds a period to the nearest multiple of the resolution, halves down, never below one
// resolution: with 10 ms, 25 gives 20, 26 gives 30 and 5 gives 10.
int EventTimerManager::roundPeriod(int requestedMs, int resolutionMs)
{
    if (requestedMs <= resolutionMs)
        return resolutionMs;
    const int down = requestedMs / resolutionMs * resolutionMs;
    return down + resolutionMs / 2 < requestedMs ? down + resolutionMs : down;
}

EventTimer* EventTimerManager::addTimer(EventTarget* target, int periodMs, int priority)
{
    const int period = roundPeriod(periodMs, m_resolution);
    const bool wasEmpty = m_timers.empty();
    auto at = m_timers.begin();
    // The new timer goes after every timer of equal or higher priority, so equal priorities keep
    // the order they were added in.
    while (at != m_timers.end() && at->priority >= priority)
        ++at;
    auto it = m_timers.insert(at, EventTimer{period, period, priority, target, 0, false});
    // The first timer restarts the tick clock, so time from before it existed is not caught up.
    if (wasEmpty) {
        m_lastTick = nowInClockTicks();
        if (m_bridge)
            m_bridge->start(m_resolution);
    }
    return &*it;
}

std::list<EventTimer>::iterator EventTimerManager::find(const EventTimer* timer)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
        if (&*it == timer)
            return it;
    return m_timers.end();
}

void EventTimerManager::erase(std::list<EventTimer>::iterator it)
{
    m_timers.erase(it);
    if (m_timers.empty() && m_bridge)
        m_bridge->stop();
}

void EventTimerManager::removeTimer(EventTarget* target, EventTimer* timer)
{
    if (!timer)
        return;
    // A stale handle must not be dereferenced: look it up first.
    auto it = find(timer);
    if (it == m_timers.end() || it->target != target || it->dead)
        return;
    // A timer inside its own event is only marked; erasing it now would free the element step is
    // still using.
    if (it->busy > 0)
        it->dead = true;
    else
        erase(it);
}

void EventTimerManager::step(EventTimer& timer, int elapsedMs)
{
    ++timer.busy;
    timer.countdown -= elapsedMs;
    if (timer.countdown <= 0) {
        // If the countdown overshot zero by more than half a step, no event is sent and the
        // overshoot shortens the next period: period 30, countdown 4, step 10 gives -6, then 24.
        // Landing within half a step resets to the full period and fires.
        if (2 * std::abs(timer.countdown) > elapsedMs) {
            const int next = timer.period + timer.countdown;
            timer.countdown = next == 0 ? timer.period : next;
        } else {
            timer.countdown = timer.period;
            if (!timer.dead && timer.target) {
                tTimerEvent payload{&timer, timer.period};
                timer.target->sendEvent(EventCode::kTimer, &payload);
            }
        }
    }
    --timer.busy;
}

void EventTimerManager::tick()
{
    m_lastTick = nowInClockTicks();
    auto it = m_timers.begin();
    while (it != m_timers.end()) {
        if (!it->dead)
            step(*it, m_resolution);
        // The next element is taken before a possible erase, which would invalidate this iterator.
        auto next = std::next(it);
        if (it->dead && it->busy <= 0)
            erase(it);
        it = next;
    }
}

void EventTimerManager::catchUp()
{
    // When more than two resolutions have passed since the last tick, one tick is run at once.
    const std::int64_t elapsedMs = (nowInClockTicks() - m_lastTick) / 10000;
    if (elapsedMs > 2 * static_cast<std::int64_t>(m_resolution))
        tick();
}

bool EventTimerManager::setResolution(int ms)
{
    // A negative resolution would make every period negative.
    if (ms <= 0 || !m_timers.empty())
        return false;
    m_resolution = ms;
    return true;
}

} // namespace VQ::UIA
