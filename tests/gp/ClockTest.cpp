/*
 * Tests for the clock abstraction. A VirtualClock moves only through sleeps and advance and never
 * backwards. Sleeps from two threads add up on it, and an interrupted sleep leaves it where it
 * was. A MonotonicClock's interruptible sleep ends when a boost thread is interrupted. ScopedClock
 * swaps the process-wide clock() in and restores it when nested scopes end, and a MonotonicClock
 * is the default underneath.
 */
#include "VQ/GP/Clock.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

#include <atomic>
#include <thread>

namespace VQ::GP {
namespace {

using namespace std::chrono_literals;

TEST(VirtualClock, SleepsAdvanceTimeAtOnceAndNeverBackwards)
{
    VirtualClock clock;
    EXPECT_EQ(clock.now(), VirtualClock::epoch);
    clock.sleepFor(5s);
    clock.advance(250ms);
    clock.sleepFor(-3s);
    clock.advance(-1s);
    // Negative sleeps and advances change nothing: 5 s + 250 ms = 5250 ms.
    EXPECT_EQ(clock.now() - VirtualClock::epoch, 5250ms);

    // A target in the past leaves the time as it is; a later target moves now() exactly to it.
    clock.sleepUntil(clock.now() - 1s);
    EXPECT_EQ(clock.now() - VirtualClock::epoch, 5250ms);
    clock.sleepUntil(VirtualClock::epoch + 9s);
    EXPECT_EQ(clock.now(), VirtualClock::epoch + 9s);
}

TEST(VirtualClock, SleepsOfTwoThreadsAddUpWithoutLoss)
{
    VirtualClock clock;
    const auto sleeper = [&clock] {
        for (int i = 0; i < 20000; ++i)
            clock.sleepFor(1ms);
    };
    std::thread first(sleeper);
    std::thread second(sleeper);
    first.join();
    second.join();
    // 2 threads × 20000 sleeps × 1 ms = 40 s. A lost update between the threads would show a
    // smaller total.
    EXPECT_EQ(clock.now() - VirtualClock::epoch, 40s);
}

// Sleeps in 1 s steps until interrupted; reports how many sleeps completed.
struct InterruptibleSleeper {
    Clock& clock;
    std::atomic<int>& completed;
    std::atomic<bool>& interrupted;

    void operator()() const
    {
        try {
            for (;;) {
                clock.interruptibleSleepFor(1s);
                ++completed;
            }
        } catch (const boost::thread_interrupted&) {
            interrupted = true;
        }
    }
};

TEST(VirtualClock, InterruptedThreadLeavesItsSleepWithoutAdvancingTime)
{
    VirtualClock clock;
    std::atomic<int> completed{0};
    std::atomic<bool> interrupted{false};
    boost::thread thread(InterruptibleSleeper{clock, completed, interrupted});
    // Waits until three sleeps have finished, so the interrupt reaches a thread that is inside its
    // loop.
    while (completed.load() < 3)
        std::this_thread::yield();
    thread.interrupt();
    // Fails instead of hanging when the interrupt is never delivered.
    ASSERT_TRUE(thread.try_join_for(boost::chrono::seconds(30)));
    EXPECT_TRUE(interrupted);
    // The interrupted call throws before it advances.
    EXPECT_EQ(clock.now() - VirtualClock::epoch, std::chrono::seconds(completed.load()));
}

TEST(MonotonicClock, InterruptWakesAnInterruptibleSleep)
{
    MonotonicClock clock;
    std::atomic<int> completed{0};
    std::atomic<bool> interrupted{false};
    boost::thread thread([&] {
        try {
            clock.interruptibleSleepFor(1h);
            ++completed;
        } catch (const boost::thread_interrupted&) {
            interrupted = true;
        }
    });
    // The interrupt is sent at once, possibly before the sleep begins. The test expects the
    // hour-long sleep to end by throwing either way, with nothing counted.
    thread.interrupt();
    ASSERT_TRUE(thread.try_join_for(boost::chrono::seconds(30)));
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(completed, 0);
}

TEST(ScopedClock, InstallsAndRestoresTheProcessWideClockInNestedScopes)
{
    Clock* const original = &clock();
    VirtualClock outer;
    VirtualClock inner;
    {
        ScopedClock outerScope(outer);
        EXPECT_EQ(&clock(), &outer);
        {
            ScopedClock innerScope(inner);
            EXPECT_EQ(&clock(), &inner);
            // clock() now returns inner, so only inner advances.
            clock().sleepFor(2s);
        }
        EXPECT_EQ(&clock(), &outer);
    }
    EXPECT_EQ(&clock(), original);
    // Once both scopes end, the clock in place again is a MonotonicClock.
    EXPECT_NE(dynamic_cast<MonotonicClock*>(original), nullptr);
    // The 2 s sleep went to inner alone, and outer stays at its epoch.
    EXPECT_EQ(inner.now() - VirtualClock::epoch, 2s);
    EXPECT_EQ(outer.now(), VirtualClock::epoch);
}

} // namespace
} // namespace VQ::GP
