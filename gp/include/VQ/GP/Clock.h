#pragma once
// The process-wide clock and sleep service. Every timed wait of the program
// goes through clock(), so that tests can install a VirtualClock and run the
// longest waits (seconds, minutes) in no wall time along the same code path.
#include <atomic>
#include <chrono>

namespace VQ::GP {

class Clock {
public:
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<std::chrono::steady_clock, duration>;

    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    virtual void sleepFor(duration d) = 0;
    // A boost::thread interruption point: an interrupted thread leaves it by
    // boost::thread_interrupted.
    virtual void interruptibleSleepFor(duration d) = 0;

    // Sleeps until the deadline; returns at once when it has passed.
    void sleepUntil(time_point deadline);
};

// The process-wide clock: monotonic unless a ScopedClock installed another.
Clock& clock();

class MonotonicClock final : public Clock {
public:
    time_point now() const override;
    void sleepFor(duration d) override;
    void interruptibleSleepFor(duration d) override;
};

// Time that moves only when someone sleeps or advances it. A sleep advances
// the clock by its whole length at once, from whichever thread sleeps, so two
// threads that each sleep one second move it by two.
class VirtualClock final : public Clock {
public:
    static constexpr time_point epoch{std::chrono::hours(24)};

    time_point now() const override;
    void sleepFor(duration d) override;
    void interruptibleSleepFor(duration d) override;

    // Negative durations are ignored: time never runs backwards.
    void advance(duration d);

private:
    std::atomic<duration::rep> m_elapsed{0};
};

// Installs a clock as the process-wide one for its lifetime. Scopes nest; each
// restores the clock that was current when it was made.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

} // namespace VQ::GP
