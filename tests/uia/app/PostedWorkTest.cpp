/*
 * Tests the internal window's posted work and delayed calls, and the message queue, under a
 * virtual clock. pumpQueue acts like the loop: it takes every message and runs one batch of posted
 * work for each PostedWork message. fireDueCalls asks the window's timers which calls are due at
 * the virtual now and fires each one through onTimer. The queue returned by messageQueue() is
 * shared, so SetUp and TearDown clear it to keep messages from one test out of the next.
 */
#include "VQ/UIA/App/InternalWindow.h"
#include "VQ/UIA/App/MessageQueue.h"
#include "VQ/GP/Clock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

namespace VQ::UIA {
namespace {

class PostedWorkTest : public ::testing::Test {
protected:
    void SetUp() override { messageQueue().clear(); }
    void TearDown() override { messageQueue().clear(); }

    // What the loop does with the queue: one batch per posted-work message.
    int pumpQueue()
    {
        int messages = 0;
        // The count includes messages of every kind, not just PostedWork.
        while (auto message = messageQueue().take()) {
            if (message->kind == eMessageKind::PostedWork)
                window.runPostedWork();
            ++messages;
        }
        return messages;
    }

    void fireDueCalls()
    {
        for (auto id : window.timers().takeDue(clock.now()))
            window.onTimer(id);
    }

    GP::VirtualClock clock;
    GP::ScopedClock scoped{clock};
    InternalWindow window;
    std::vector<std::string> log;
};

TEST_F(PostedWorkTest, BatchRunsInPostingOrderAndWorkPostedByWorkRunsInTheNextBatch)
{
    window.post([&] {
        log.push_back("a");
        window.post([&] { log.push_back("c"); });
    });
    window.post([&] { log.push_back("b"); });
    // The first post queued a PostedWork message, which is taken here by hand; a single batch runs
    // both a and b, while c, posted during the batch, waits for the next one.
    auto first = messageQueue().take();
    ASSERT_TRUE(first);
    window.runPostedWork();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    pumpQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PostedWorkTest, NestedLoopInsideACallableRunsOnlyTheNewWork)
{
    // A callable that runs a loop of its own (a modal box) dispatches the
    // next posted-work message while its own batch is still running.
    window.post([&] {
        log.push_back("a");
        window.post([&] { log.push_back("c"); });
        // The nested call runs only c, which was posted after the outer batch began; b is still
        // run by the outer batch afterwards.
        window.runPostedWork();
    });
    window.post([&] { log.push_back("b"); });
    window.runPostedWork();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(PostedWorkTest, EmptyCallableRaisesBadFunctionCall)
{
    // An empty std::function throws std::bad_function_call when called.
    window.post(std::function<void()>{});
    EXPECT_THROW(window.runPostedWork(), std::bad_function_call);
}

TEST_F(PostedWorkTest, WorkFromOtherThreadsAllRunsOnTheCallingThread)
{
    const auto uiThread = std::this_thread::get_id();
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    // 4 threads times 250 posts gives the 1000 callables expected below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                window.post([&] {
                    EXPECT_EQ(std::this_thread::get_id(), uiThread);
                    ++ran;
                });
        });
    for (auto& thread : threads)
        thread.join();
    pumpQueue();
    EXPECT_EQ(ran.load(), 1000);
}

TEST_F(PostedWorkTest, DelayedCallsRunOnceInDueOrderAndCancelledOnesNever)
{
    // Ids are handed out as 0, 1, 2 and 3 in the order callAfter is called.
    std::uint64_t late = 0, early = 0, cancelled = 0, immediate = 0;
    window.callAfter(late, 100'000, [&] { log.push_back("late"); });
    window.callAfter(early, 40'000, [&] { log.push_back("early"); });
    window.callAfter(cancelled, 60'000, [&] { log.push_back("cancelled"); });
    window.callAfter(immediate, 999, [&] { log.push_back("immediate"); }); // below 1 ms: a 0 ms timer
    EXPECT_EQ((std::vector<std::uint64_t>{late, early, cancelled, immediate}),
              (std::vector<std::uint64_t>{0, 1, 2, 3}));
    window.cancelCall(cancelled);
    fireDueCalls();
    EXPECT_EQ(log, (std::vector<std::string>{"immediate"}));
    // At +100 ms both early (due at 40) and late (due at 100) are due, and they run in due order;
    // cancelled never runs, and no timers remain afterwards.
    clock.advance(std::chrono::milliseconds(100));
    fireDueCalls();
    clock.advance(std::chrono::milliseconds(500));
    fireDueCalls();
    EXPECT_EQ(log, (std::vector<std::string>{"immediate", "early", "late"}));
    EXPECT_TRUE(window.timers().empty());
}

TEST_F(PostedWorkTest, TimerOfACallCancelledMeanwhileOnlyStops)
{
    std::uint64_t id = 0;
    window.callAfter(id, 0, [&] { log.push_back("ran"); });
    window.cancelCall(id);
    // Simulates a firing that was already queued when the call was cancelled: nothing runs and the
    // timer is stopped.
    window.onTimer(id); // as if the firing was already on its way
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(window.timers().running(id));
}

TEST_F(PostedWorkTest, QuitIsTakenOnlyFromAnEmptyQueue)
{
    MessageQueue queue;
    queue.post({eMessageKind::Command, 7, 30002});
    // The quit sits behind the command: takeQuit returns nothing until the command has been taken,
    // then gives exit code 0 once.
    queue.postQuit(0);
    EXPECT_FALSE(queue.takeQuit());
    EXPECT_EQ(queue.take(), (tMessage{eMessageKind::Command, 7, 30002}));
    EXPECT_EQ(queue.takeQuit(), 0);
    EXPECT_FALSE(queue.takeQuit());
}

TEST(InternalWindowName, IsTheFixedPrefixAndOneVersionFourUuidPerProcess)
{
    // Both instances must have the same name, so there is one UUID per process.
    InternalWindow a, b;
    const std::string prefix = "UIA_InternalWindow_";
    ASSERT_EQ(a.name().substr(0, prefix.size()), prefix);
    const std::string uuid = a.name().substr(prefix.size());
    ASSERT_EQ(uuid.size(), 36u) << uuid;
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        // Dashes at 8, 13, 18 and 23; every other character is a lowercase hex digit.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(uuid[i], '-') << uuid;
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(uuid[i])) && !std::isupper(uuid[i])) << uuid;
    }
    EXPECT_EQ(uuid[14], '4') << uuid;                                      // version 4
    EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid; // RFC 4122 variant
    EXPECT_EQ(a.name(), b.name());
}

TEST(PlatformTimers, ALateTimerFiresOnceAndKeepsItsCadenceAfterwards)
{
    GP::VirtualClock clock;
    GP::ScopedClock scoped(clock);
    PlatformTimers timers;
    // Timer 1 has a 40 ms period; after firing at 40 and 30 ms more, 10 ms remain.
    timers.start(1, std::chrono::milliseconds(40));
    EXPECT_EQ(timers.timeUntilNext(clock.now()), std::chrono::milliseconds(40));
    clock.advance(std::chrono::milliseconds(40));
    EXPECT_EQ(timers.takeDue(clock.now()), (std::vector<std::uint64_t>{1}));
    clock.advance(std::chrono::milliseconds(30));
    EXPECT_TRUE(timers.takeDue(clock.now()).empty());
    EXPECT_EQ(timers.timeUntilNext(clock.now()), std::chrono::milliseconds(10));
    // A modal box held the thread for a second: one firing, not 25.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(timers.takeDue(clock.now()).size(), 1u);
    EXPECT_TRUE(timers.takeDue(clock.now()).empty());
    // After the late firing, the next one comes a full period after the current time.
    EXPECT_EQ(timers.timeUntilNext(clock.now()), std::chrono::milliseconds(40));
}

} // namespace
} // namespace VQ::UIA
