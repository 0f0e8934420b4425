#pragma once
// A set of interval timers, each named by an id, that the event loop waits
// on: it sleeps until the earliest is due and then fires every due one once.
// A timer that fell behind fires once, not once per missed interval (a modal
// message box does not leave a pile of ticks behind). Any thread may start
// and stop timers; the loop is woken to take the change into account.
#include "VQ/GP/Clock.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace VQ::UIA {

class PlatformTimers {
public:
    using tDuration = GP::Clock::duration;
    using tTimePoint = GP::Clock::time_point;

    // Starts or restarts the timer; the first firing is one interval from now.
    void start(std::uint64_t id, std::chrono::milliseconds interval);
    void stop(std::uint64_t id);
    void stopAll();
    bool running(std::uint64_t id) const;
    bool empty() const;

    // From now until the earliest timer is due (zero when one is), or none.
    std::optional<tDuration> timeUntilNext(tTimePoint now) const;
    // The due timers, earliest first; each is rescheduled one interval after
    // its due time, or one interval after now when it fell behind.
    std::vector<std::uint64_t> takeDue(tTimePoint now);

private:
    struct tEntry {
        tDuration interval;
        tTimePoint due;
    };
    mutable std::mutex m_mutex;
    std::map<std::uint64_t, tEntry> m_entries;
};

} // namespace VQ::UIA
