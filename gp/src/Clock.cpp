#include "VQ/GP/Clock.h"

#include <boost/chrono/duration.hpp>
#include <boost/thread/thread.hpp>

#include <thread>

namespace VQ::GP {

namespace {

MonotonicClock& monotonicClock()
{
    static MonotonicClock instance;
    return instance;
}

std::atomic<Clock*> g_installed{nullptr};

} // namespace

void Clock::sleepUntil(time_point deadline)
{
    const auto remaining = deadline - now();
    if (remaining > duration::zero())
        sleepFor(remaining);
}

Clock& clock()
{
    Clock* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : monotonicClock();
}

Clock::time_point MonotonicClock::now() const
{
    return std::chrono::time_point_cast<duration>(std::chrono::steady_clock::now());
}

void MonotonicClock::sleepFor(duration d)
{
    if (d > duration::zero())
        std::this_thread::sleep_for(d);
}

void MonotonicClock::interruptibleSleepFor(duration d)
{
    // Also for durations that do not sleep at all, as with the virtual clock.
    boost::this_thread::interruption_point();
    // boost's own sleep, so that interrupt() wakes the sleeper at once.
    boost::this_thread::sleep_for(boost::chrono::nanoseconds(d.count()));
}

Clock::time_point VirtualClock::now() const
{
    return epoch + duration(m_elapsed.load(std::memory_order_acquire));
}

void VirtualClock::advance(duration d)
{
    if (d > duration::zero())
        m_elapsed.fetch_add(d.count(), std::memory_order_acq_rel);
}

void VirtualClock::sleepFor(duration d)
{
    advance(d);
    // Give a thread that polls for our progress a chance to run.
    std::this_thread::yield();
}

void VirtualClock::interruptibleSleepFor(duration d)
{
    boost::this_thread::interruption_point();
    sleepFor(d);
}

ScopedClock::ScopedClock(Clock& clock)
    : m_previous(g_installed.exchange(&clock, std::memory_order_acq_rel))
{
}

ScopedClock::~ScopedClock()
{
    g_installed.store(m_previous, std::memory_order_release);
}

} // namespace VQ::GP
