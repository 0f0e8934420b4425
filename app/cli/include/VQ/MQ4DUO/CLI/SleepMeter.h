#pragma once
// A clock that passes everything to another one and remembers when each of
// its callers slept: installed as the process-wide clock, it tells how much
// of a phase was the logic's fixed waits and how much was work.
#include "VQ/GP/Clock.h"

#include <mutex>
#include <utility>
#include <vector>

namespace VQ::MQ4DUO::CLI {

class SleepMeter final : public GP::Clock {
public:
    explicit SleepMeter(GP::Clock& inner);

    time_point now() const override;
    void sleepFor(duration d) override;
    void interruptibleSleepFor(duration d) override;

    // The time within [from, to) during which someone slept on this clock.
    duration sleptBetween(time_point from, time_point to) const;

    GP::Clock& inner() const { return m_inner; }

private:
    class Record;

    GP::Clock& m_inner;
    mutable std::mutex m_mutex;
    std::vector<std::pair<time_point, time_point>> m_sleeps;
};

} // namespace VQ::MQ4DUO::CLI
