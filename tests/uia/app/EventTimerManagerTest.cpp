/*
 * Tests the event timer manager with a fake platform bridge and a virtual clock. FakeBridge logs
 * each start and stop call. Recorder logs each tick as "name@period" and can run a callback inside
 * the tick, which lets a test add or remove timers while the manager is dispatching. The fixture
 * moves the virtual clock forward by one resolution before each manager.tick(), so every tickTimes
 * step equals one platform tick. The static roundPeriod and step are tested alone; the other tests
 * run a live manager.
 */
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/EventTimerManager.h"
#include "VQ/GP/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VQ::UIA {
namespace {

// Stands in for the platform timer and only records calls, so assertions on bridgeLog show exactly
// when the manager starts and stops it.
class FakeBridge final : public AbstractEventTimerManagerOsBridge {
public:
    explicit FakeBridge(std::vector<std::string>& log) : m_log(log) {}
    void start(int ms) override { m_log.push_back("start " + std::to_string(ms)); }
    void stop() override { m_log.push_back("stop"); }

private:
    // Held by reference, so the log must outlive the bridge; in the fixture bridgeLog is declared
    // before manager and is therefore built first and destroyed last.
    std::vector<std::string>& m_log;
};

// Records the ticks it receives under its name; may act inside a tick.
class Recorder final : public EventTarget {
public:
    Recorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    // Returns false for every code except kTimer, so other events count as unhandled; for a tick,
    // data is read as a tTimerEvent.
    bool handleEvent(int code, void* data) override
    {
        if (code != EventCode::kTimer)
            return false;
        const auto& tick = *static_cast<tTimerEvent*>(data);
        m_log.push_back(m_name + "@" + std::to_string(tick.periodMs));
        // Runs after the tick is logged, so the tick is recorded even when the callback removes
        // its own timer.
        if (onTick)
            onTick(tick.timer);
        return true;
    }
    std::function<void(EventTimer*)> onTick;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class TimerServiceTest : public ::testing::Test {
protected:
    std::vector<std::string> bridgeLog;
    std::vector<std::string> ticks;
    // Declaration order matters: scoped wraps the virtual clock before manager is built, and
    // members are destroyed in reverse order, so manager goes before scoped.
    GP::VirtualClock clock;
    GP::ScopedClock scoped{clock};
    EventTimerManager manager{std::make_unique<FakeBridge>(bridgeLog)};

    void tickTimes(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Moves forward by exactly one resolution, so each manager.tick() sees one step
            // elapsed.
            clock.advance(std::chrono::milliseconds(manager.resolution()));
            manager.tick();
        }
    }
};

// With a resolution of 40, halves round down: 60 is 1.5 steps and gives 40, while 61 gives 80;
// zero, negative and sub-step requests all become one step of 40.
TEST(TimerPeriod, RoundsToTheResolutionWithHalvesDown)
{
    const struct {
        int requested;
        int expected;
    } cases[] = {{-5, 40}, {0, 40}, {1, 40}, {40, 40}, {59, 40}, {60, 40}, {61, 80}, {80, 80}, {99, 80}, {101, 120}};
    for (const auto& c : cases)
        EXPECT_EQ(EventTimerManager::roundPeriod(c.requested, 40), c.expected) << c.requested;
}

// Worked row 80/30/40: the countdown goes to -10, which is 10 late and within half a step (20), so
// the timer fires and reloads to 80. Row 80/10/40 goes to -30, more than half a step late, so the
// tick is skipped and the countdown becomes 80 - 30 = 50.
TEST(TimerStep, FiresWhenTheCountdownRunsOutAndSkipsAnOvershootOfMoreThanHalfAStep)
{
    std::vector<std::string> log;
    Recorder target("t", log);
    const struct {
        int period, countdown, elapsed;
        bool fires;
        int countdownAfter;
    } cases[] = {
        {80, 80, 40, false, 40}, // still counting
        {80, 40, 40, true, 80},  // exactly out
        {80, 50, 40, false, 10},
        {80, 30, 40, true, 80},  // 10 late: fires
        {80, 10, 40, false, 50}, // 30 late: skipped, the rest of the period remains
        {80, 20, 60, false, 40}, // 40 late of 60: skipped
        {40, 0, 40, false, 40},  // a whole step late: period + -40 = 0 gives the period
    };
    for (const auto& c : cases) {
        log.clear();
        // A fresh timer for each row, so no state carries over between cases; after every step
        // busy must be back to 0, whether or not the timer fired.
        EventTimer timer{c.period, c.countdown, 0, &target, 0, false};
        EventTimerManager::step(timer, c.elapsed);
        EXPECT_EQ(!log.empty(), c.fires) << c.period << "/" << c.countdown << "/" << c.elapsed;
        EXPECT_EQ(timer.countdown, c.countdownAfter) << c.period << "/" << c.countdown << "/" << c.elapsed;
        EXPECT_EQ(timer.busy, 0);
    }
}

// A 1 ms request rounds to 40 and fires on every tick; 61 ms rounds to 80 and fires on every
// second tick, so ticks 2 and 4 log fast, then slow.
TEST_F(TimerServiceTest, ShortPeriodsTickEveryResolutionAndLongerOnesOnTheirMultiple)
{
    Recorder fast("fast", ticks);
    Recorder slow("slow", ticks);
    manager.addTimer(&fast, 1, 0);
    manager.addTimer(&slow, 61, 0);
    tickTimes(4);
    EXPECT_EQ(ticks, (std::vector<std::string>{"fast@40", "fast@40", "slow@80", "fast@40", "fast@40",
                                               "slow@80"}));
}

// Priority 5 runs first, the two 0s run in the order they were added (a before d), and -10 runs
// last.
TEST_F(TimerServiceTest, HigherPriorityFirstAndEqualPrioritiesInRegistrationOrder)
{
    Recorder a("a", ticks), b("b", ticks), c("c", ticks), d("d", ticks);
    manager.addTimer(&a, 40, 0);
    manager.addTimer(&b, 40, -10);
    manager.addTimer(&c, 40, 5);
    manager.addTimer(&d, 40, 0);
    tickTimes(1);
    EXPECT_EQ(ticks, (std::vector<std::string>{"c@40", "a@40", "d@40", "b@40"}));
}

// self has priority 1, so it runs before next; removal only marks it dead during its handler, it
// is freed after the handler returns, and next still fires in the same tick.
TEST_F(TimerServiceTest, TimerRemovedByItsOwnHandlerIsFreedAfterItAndTheTickGoesOn)
{
    Recorder self("self", ticks), next("next", ticks);
    EventTimer* handle = manager.addTimer(&self, 40, 1);
    manager.addTimer(&next, 40, 0);
    self.onTick = [&](EventTimer* timer) {
        EXPECT_EQ(timer, handle);
        manager.removeTimer(&self, timer);
        EXPECT_TRUE(timer->dead); // still there while its handler runs
        EXPECT_EQ(manager.size(), 2u);
    };
    tickTimes(1);
    EXPECT_EQ(ticks, (std::vector<std::string>{"self@40", "next@40"}));
    EXPECT_EQ(manager.size(), 1u);
    tickTimes(1);
    EXPECT_EQ(ticks.back(), "next@40");
    EXPECT_EQ(ticks.size(), 3u);
}

// first runs before second because of its higher priority; removing second before its turn keeps
// it from firing in this tick.
TEST_F(TimerServiceTest, HandlerRemovingTheNextTimerDoesNotFireIt)
{
    Recorder first("first", ticks), second("second", ticks);
    manager.addTimer(&first, 40, 1);
    EventTimer* victim = manager.addTimer(&second, 40, 0);
    first.onTick = [&](EventTimer*) { manager.removeTimer(&second, victim); };
    tickTimes(1);
    EXPECT_EQ(ticks, (std::vector<std::string>{"first@40"}));
    EXPECT_EQ(manager.size(), 1u);
}

// A wrong owner or a null handle leaves the timer in place; once the handle is freed, a second
// removal with it changes nothing.
TEST_F(TimerServiceTest, RemovalNeedsTheOwningTargetAndALiveHandle)
{
    Recorder owner("owner", ticks), other("other", ticks);
    EventTimer* handle = manager.addTimer(&owner, 40, 0);
    manager.removeTimer(&other, handle);
    manager.removeTimer(&owner, nullptr);
    EXPECT_EQ(manager.size(), 1u);
    manager.removeTimer(&owner, handle);
    EXPECT_TRUE(manager.empty());
    manager.removeTimer(&owner, handle); // stale: ignored, not dereferenced
    EXPECT_TRUE(manager.empty());
}

// The bridge starts only on the first add, stops when the list becomes empty, and starts again on
// the next add.
TEST_F(TimerServiceTest, PlatformTimerRunsOnlyWhileTheListIsNotEmpty)
{
    Recorder a("a", ticks), b("b", ticks);
    EventTimer* first = manager.addTimer(&a, 40, 0);
    EventTimer* second = manager.addTimer(&b, 40, 0);
    manager.removeTimer(&a, first);
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"start 40"}));
    manager.removeTimer(&b, second);
    manager.addTimer(&a, 40, 0);
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"start 40", "stop", "start 40"}));
}

TEST_F(TimerServiceTest, LastTimerRemovedInsideATickStopsThePlatformTimer)
{
    Recorder a("a", ticks);
    a.onTick = [&](EventTimer* timer) { manager.removeTimer(&a, timer); };
    manager.addTimer(&a, 40, 0);
    tickTimes(1);
    EXPECT_TRUE(manager.empty());
    EXPECT_EQ(bridgeLog.back(), "stop");
}

// setResolution refuses 0 and negative values and any change while a timer exists. 50 ms at a
// resolution of 20 is 2.5 steps, which rounds down to 40, so the timer fires on the second tick.
TEST_F(TimerServiceTest, ResolutionChangesOnlyWithoutTimersAndNeverToZeroOrBelow)
{
    EXPECT_FALSE(manager.setResolution(0));
    EXPECT_FALSE(manager.setResolution(-10));
    EXPECT_TRUE(manager.setResolution(20));
    Recorder a("a", ticks);
    manager.addTimer(&a, 50, 0);
    EXPECT_FALSE(manager.setResolution(40));
    EXPECT_EQ(manager.resolution(), 20);
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"start 20"}));
    tickTimes(2); // 50 ms at a resolution of 20 is 40
    EXPECT_EQ(ticks, (std::vector<std::string>{"a@40"}));
}

// At a resolution of 40 the limit is 80 ms: exactly 80 does not tick, but 81 does.
TEST_F(TimerServiceTest, CatchUpTicksOnlyWhenMoreThanTwoResolutionsHavePassed)
{
    Recorder a("a", ticks);
    manager.addTimer(&a, 40, 0);
    clock.advance(std::chrono::milliseconds(80));
    manager.catchUp();
    EXPECT_TRUE(ticks.empty());
    clock.advance(std::chrono::milliseconds(1));
    manager.catchUp();
    EXPECT_EQ(ticks, (std::vector<std::string>{"a@40"}));
    manager.catchUp(); // the tick just now reset the reference
    EXPECT_EQ(ticks.size(), 1u);
}

// current() follows the most recently built manager and falls back to the fixture's when the local
// one is destroyed; the destructor also stops the bridge that was started for its timer.
TEST_F(TimerServiceTest, DestroyingTheManagerWithTimersStopsThePlatformTimer)
{
    std::vector<std::string> log;
    Recorder a("a", ticks);
    {
        EventTimerManager local(std::make_unique<FakeBridge>(log));
        EXPECT_EQ(EventTimerManager::current(), &local);
        local.addTimer(&a, 40, 0);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"start 40", "stop"}));
    EXPECT_EQ(EventTimerManager::current(), &manager);
}

} // namespace
} // namespace VQ::UIA
