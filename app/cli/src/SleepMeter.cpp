/*
 * Clock that forwards the time and each sleep to an inner clock and records every sleep as a start
 * and end interval. A Record is made on the stack around each forwarded sleep and appends its
 * interval when it is destroyed; the mutex guards the list, which sleptBetween reads to tell how
 * much of a time window was spent asleep.
 */
#include "VQ/MQ4DUO/CLI/SleepMeter.h"

#include <algorithm>

namespace VQ::MQ4DUO::CLI {

// Notes one sleep when it ends, also when an interruption ends it.
class SleepMeter::Record {
public:
    explicit Record(SleepMeter& meter)
        : m_meter(meter)
        , m_start(meter.now())
    {
    }

    ~Record()
    {
        // The end is read before the lock is taken, so time spent waiting for the mutex is not
        // counted as sleep.
        const time_point end = m_meter.now();
        std::lock_guard lock(m_meter.m_mutex);
        m_meter.m_sleeps.emplace_back(m_start, end);
    }

    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

private:
    SleepMeter& m_meter;
    const time_point m_start;
};

SleepMeter::SleepMeter(GP::Clock& inner)
    : m_inner(inner)
{
}

SleepMeter::time_point SleepMeter::now() const
{
    return m_inner.now();
}

void SleepMeter::sleepFor(duration d)
{
    const Record record(*this);
    m_inner.sleepFor(d);
}

void SleepMeter::interruptibleSleepFor(duration d)
{
    const Record record(*this);
    m_inner.interruptibleSleepFor(d);
}

// Each interval is clipped to the window: a sleep from 10 to 30 inside a window from 20 to 50 adds
// 10, and one that misses the window adds nothing.
SleepMeter::duration SleepMeter::sleptBetween(time_point from, time_point to) const
{
    std::lock_guard lock(m_mutex);
    duration slept{0};
    for (const auto& [start, end] : m_sleeps) {
        const time_point a = std::max(start, from);
        const time_point b = std::min(end, to);
        if (b > a)
            slept += b - a;
    }
    return slept;
}

} // namespace VQ::MQ4DUO::CLI
