/*
 * Repeating timers keyed by id, each with an interval and a next due time from GP::clock. The loop
 * asks timeUntilNext how long it may sleep and asks takeDue which ids fired. start wakes the loop
 * so that a newly armed, sooner timer shortens the wait. Every member takes m_mutex.
 */
#include "VQ/UIA/App/PlatformTimers.h"

#include "VQ/UIA/App/LoopWaker.h"

#include <algorithm>

namespace VQ::UIA {

void PlatformTimers::start(std::uint64_t id, std::chrono::milliseconds interval)
{
    {
        std::lock_guard lock(m_mutex);
        // A negative interval is clamped to zero. Starting an id that already exists re-arms it
        // from now.
        const tDuration length = std::max<tDuration>(interval, tDuration::zero());
        m_entries[id] = tEntry{length, GP::clock().now() + length};
    }
    wakeLoop();
}

void PlatformTimers::stop(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(id);
}

void PlatformTimers::stopAll()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

bool PlatformTimers::running(std::uint64_t id) const
{
    std::lock_guard lock(m_mutex);
    return m_entries.count(id) != 0;
}

bool PlatformTimers::empty() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.empty();
}

std::optional<PlatformTimers::tDuration> PlatformTimers::timeUntilNext(tTimePoint now) const
{
    std::lock_guard lock(m_mutex);
    std::optional<tDuration> best;
    for (const auto& [id, entry] : m_entries) {
        // An overdue timer counts as zero. An empty set yields nullopt, meaning there is nothing
        // to wait for.
        const tDuration left = std::max(entry.due - now, tDuration::zero());
        if (!best || left < *best)
            best = left;
    }
    return best;
}

std::vector<std::uint64_t> PlatformTimers::takeDue(tTimePoint now)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<tTimePoint, std::uint64_t>> due;
    for (auto& [id, entry] : m_entries) {
        if (entry.due > now)
            continue;
        due.emplace_back(entry.due, id);
        // With interval 10, due 100 and now 105, the next due time is 110. If now is 135 instead,
        // 110 is still not later than now, so it becomes 145 and the missed ticks collapse into
        // this one firing.
        entry.due += entry.interval;
        if (entry.due <= now)
            entry.due = now + entry.interval;
    }
    // Sorted by due time and then by id, so the longest-overdue timers are returned first.
    std::sort(due.begin(), due.end());
    std::vector<std::uint64_t> ids;
    ids.reserve(due.size());
    for (const auto& item : due)
        ids.push_back(item.second);
    return ids;
}

} // namespace VQ::UIA
