/*
 * Tests quitting and closing. AskingApplication answers kMayQuit from a list of scripted answers
 * (yes once the list is empty) and logs each answer. TrackedWindow clears a flag when it is
 * destroyed, so tests can see when the main window is deleted. SetUp creates and shows a
 * fixed-size window owned through keepUntilDestroyed and records its native id, which requestClose
 * uses to push an SDL close event. safetyQuit ends a loop that is still running after 3 s and
 * records a failure.
 */
#include "app/UiaTestSupport.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowImpl.h"
#include "VQ/UIA/Window/WindowLifetime.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VQ::UIA {
namespace {

// Answers the quit question from a list of answers, and records it.
class AskingApplication final : public Application {
public:
    bool handleEvent(int code, void* data) override
    {
        if (code == EventCode::kMayQuit) {
            // An empty list answers yes, so a test must queue false to get a refusal.
            const bool answer = answers.empty() ? true : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            *static_cast<bool*>(data) = answer;
            log.push_back(answer ? "asked: yes" : "asked: no");
            return true;
        }
        return Application::handleEvent(code, data);
    }
    std::vector<bool> answers;
    std::vector<std::string> log;
};

class TrackedWindow final : public StandaloneWindow {
public:
    explicit TrackedWindow(bool& alive) : m_alive(alive) { m_alive = true; }
    ~TrackedWindow() override { m_alive = false; }

private:
    bool& m_alive;
};

class QuitFlowTest : public Test::DummyVideoTest {
protected:
    void SetUp() override
    {
        DummyVideoTest::SetUp();
        app = &installApplication<AskingApplication>();
        // The returned pointer is not owning; the window is deleted once it is destroyed, which is
        // why alive turns false after an accepted quit.
        window = keepUntilDestroyed(std::make_unique<TrackedWindow>(alive));
        WindowCreateParams params;
        params.flags = CreateFlag::kSize | CreateFlag::kClientSize | CreateFlag::kTitle;
        params.options = CreateOption::kFixedSize;
        params.rect = {0, 0, 200, 100};
        params.title = "quit flow";
        ASSERT_TRUE(window->create(params));
        window->show(true);
        windowId = window->impl()->nativeId();
    }

    void requestClose()
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = windowId;
        SDL_PushEvent(&event);
    }

    // Ends a loop that would otherwise run on (a test that fails).
    void safetyQuit()
    {
        std::uint64_t id = 0;
        app->callAfter(id, 3'000'000, [this] {
            ADD_FAILURE() << "loop still running";
            // Answers yes to every later question so that the forced quit goes through.
            app->answers.assign(10, true);
            app->quit();
        });
    }

    AskingApplication* app = nullptr;
    TrackedWindow* window = nullptr;
    bool alive = false;
    std::uint32_t windowId = 0;
};

// The quit is refused, yet run still returns 0 and the window stays alive as the main window.
TEST_F(QuitFlowTest, RefusedQuitFromQuitStillEndsTheLoopAfterTheCommand)
{
    app->answers = {false};
    app->post([this] { app->quit(); });
    safetyQuit();
    EXPECT_EQ(app->run(), 0);
    EXPECT_EQ(app->log, (std::vector<std::string>{"asked: no"}));
    EXPECT_TRUE(alive);
    EXPECT_TRUE(window->impl() && window->impl()->hasNativeWindow());
    EXPECT_EQ(app->mainWindow(), window);
}

TEST_F(QuitFlowTest, AcceptedQuitDestroysTheMainWindowAndEndsTheLoop)
{
    app->post([this] { app->quit(); });
    safetyQuit();
    app->run();
    EXPECT_EQ(app->log, (std::vector<std::string>{"asked: yes"}));
    EXPECT_FALSE(alive); // deleteOnDestroy
    EXPECT_EQ(app->mainWindow(), nullptr);
}

TEST_F(QuitFlowTest, RefusedCloseKeepsTheWindowAndTheLoopRunning)
{
    app->answers = {false};
    // The first close is refused; 100 ms later the test checks that the window is still open and
    // asks again, and the second answer is yes.
    requestClose();
    bool openAfterRefusal = false;
    std::uint64_t id = 0;
    app->callAfter(id, 100'000, [&] {
        openAfterRefusal = alive && window->impl() && window->impl()->hasNativeWindow();
        requestClose();
    });
    safetyQuit();
    app->run();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(app->log, (std::vector<std::string>{"asked: no", "asked: yes"}));
    EXPECT_FALSE(alive);
}

TEST_F(QuitFlowTest, WindowClosedInsideItsOwnHandlerIsDeletedAfterTheHandlerReturns)
{
    bool aliveAfterDestroy = false;
    bool aliveInLaterWork = true;
    app->post([&] {
        DETAIL::WindowImpl* impl = window->impl();
        // Marks the window's impl as busy in a handler: destroy detaches impl, but the object
        // survives the sweep and is only deleted before later posted work runs.
        DETAIL::WindowImpl::BusyScope handlerRunning(*impl);
        window->destroy();
        aliveAfterDestroy = alive && window->impl() == nullptr;
        DETAIL::sweepRetiredWindows();
        aliveAfterDestroy = aliveAfterDestroy && alive;
        app->post([&] { aliveInLaterWork = alive; });
    });
    safetyQuit();
    app->run();
    EXPECT_TRUE(aliveAfterDestroy);
    EXPECT_FALSE(aliveInLaterWork);
}

TEST_F(QuitFlowTest, DestroyingAgainFromTheDestroyedHandlerIsIgnored)
{
    // Calls destroy again from its destroyed handler; that call is ignored, so only one destroyed
    // event arrives.
    struct tSelfDestroying final : StandaloneWindow {
        bool handleEvent(int code, void* data) override
        {
            if (code == EventCode::kWindowDestroyed) {
                ++destroyedEvents;
                destroy();
            }
            return StandaloneWindow::handleEvent(code, data);
        }
        int destroyedEvents = 0;
    } other;
    WindowCreateParams params;
    params.flags = CreateFlag::kSize;
    params.rect = {0, 0, 50, 50};
    ASSERT_TRUE(other.create(params));
    other.destroy();
    EXPECT_EQ(other.destroyedEvents, 1);
    EXPECT_EQ(other.impl(), nullptr);
    DETAIL::sweepRetiredWindows();
}

} // namespace
} // namespace VQ::UIA
