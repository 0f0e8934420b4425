/*
 * Ticks a manager from a repeating timer in the shared PlatformTimers set. start draws a fresh id,
 * records the id-to-bridge pair in g_bridges and arms the timer. onThreadTimer looks the fired id
 * up and ticks that bridge's manager. stop undoes both, and the destructor calls stop.
 */
#include "VQ/UIA/App/EventTimerManagerLoopBridge.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace VQ::UIA {

namespace {

// Ids start at 1 so that an m_timerId of 0 can mean "not running".
std::uint64_t g_nextTimerId = 1;
// Maps a firing thread timer to its bridge.
std::vector<std::pair<std::uint64_t, EventTimerManagerLoopBridge*>> g_bridges;

} // namespace

PlatformTimers& threadTimers()
{
    static PlatformTimers timers;
    return timers;
}

EventTimerManagerLoopBridge::~EventTimerManagerLoopBridge() { stop(); }

void EventTimerManagerLoopBridge::start(int ms)
{
    // A start while already running is ignored, and the first interval stays.
    if (m_timerId != 0)
        return;
    m_timerId = g_nextTimerId++;
    g_bridges.emplace_back(m_timerId, this);
    threadTimers().start(m_timerId, std::chrono::milliseconds(ms));
}

void EventTimerManagerLoopBridge::stop()
{
    if (m_timerId == 0)
        return;
    threadTimers().stop(m_timerId);
    std::erase_if(g_bridges, [this](const auto& entry) { return entry.first == m_timerId; });
    m_timerId = 0;
}

void EventTimerManagerLoopBridge::onThreadTimer(std::uint64_t timerId)
{
    auto it = std::find_if(g_bridges.begin(), g_bridges.end(),
                           [timerId](const auto& entry) { return entry.first == timerId; });
    if (it == g_bridges.end() || !it->second->m_manager)
        return;
    it->second->m_manager->tick();
}

} // namespace VQ::UIA
