/*
 * Creates framework windows on the test fixture's video setup and checks the native SDL window
 * each one gets: limits from the kSizeLimits query, capped at 16000; no query and no resizing for
 * a fixed-size window; a position pulled back onto the work area; and a window object that
 * outlives its retired implementation. Each test installs the application before creating its
 * window, and sdlWindow finds the SDL window from the implementation's id, so it needs a live
 * implementation.
 */
#include "app/UiaTestSupport.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Window/Monitors.h"
#include "VQ/UIA/Window/SizeLimits.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowImpl.h"
#include "VQ/UIA/Window/WindowLifetime.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace VQ::UIA {
namespace {

// Answers the size-limits query and records what it receives.
class LimitedWindow final : public StandaloneWindow {
public:
    // Records every event code in order; it answers the limits query with a minimum of 200x100 and
    // a maximum of 20000x900, and returning true marks it handled; other codes go to the base
    // class.
    bool handleEvent(int code, void* data) override
    {
        events.push_back(code);
        if (code == EventCode::kSizeLimits) {
            auto& limits = *static_cast<tSizeLimits*>(data);
            limits.which = tSizeLimits::kMinimum | tSizeLimits::kMaximum;
            limits.minWidth = 200;
            limits.minHeight = 100;
            limits.maxWidth = 20000;
            limits.maxHeight = 900;
            return true;
        }
        return StandaloneWindow::handleEvent(code, data);
    }
    std::vector<int> events;
};

class WindowCreationTest : public Test::DummyVideoTest {
protected:
    SDL_Window* sdlWindow(const WindowBase& window) { return SDL_GetWindowFromID(window.impl()->nativeId()); }
};

TEST_F(WindowCreationTest, ResizableWindowTakesItsLimitsFromTheQueryCappedAt16000)
{
    installApplication();
    LimitedWindow window;
    WindowCreateParams params;
    params.flags = CreateFlag::kSize | CreateFlag::kClientSize | CreateFlag::kTitle;
    params.rect = {0, 0, 400, 300};
    params.title = "limits";
    ASSERT_TRUE(window.create(params));
    // The limits query comes before kWindowCreated; the asked width of 20000 becomes 16000 while
    // the height of 900 is kept.
    EXPECT_EQ(window.events, (std::vector<int>{EventCode::kSizeLimits, EventCode::kWindowCreated}));
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(sdlWindow(window), &w, &h);
    EXPECT_EQ(tSize(w, h), (tSize{200, 100}));
    SDL_GetWindowMaximumSize(sdlWindow(window), &w, &h);
    EXPECT_EQ(tSize(w, h), (tSize{16000, 900}));
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow(window)), "limits");
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow(window)) & SDL_WINDOW_RESIZABLE);
    window.destroy();
}

TEST_F(WindowCreationTest, FixedSizeWindowIsNeitherAskedNorResizable)
{
    installApplication();
    LimitedWindow window;
    WindowCreateParams params;
    params.flags = CreateFlag::kSize | CreateFlag::kClientSize;
    params.options = CreateOption::kFixedSize;
    params.rect = {0, 0, 627, 335};
    ASSERT_TRUE(window.create(params));
    // A fixed-size window is never asked for limits, and its maximum equals its 627x335 client
    // size.
    EXPECT_EQ(window.events, (std::vector<int>{EventCode::kWindowCreated}));
    int w = 0, h = 0;
    SDL_GetWindowMaximumSize(sdlWindow(window), &w, &h);
    EXPECT_EQ(tSize(w, h), (tSize{627, 335}));
    EXPECT_FALSE(SDL_GetWindowFlags(sdlWindow(window)) & SDL_WINDOW_RESIZABLE);
    window.destroy();
}

TEST_F(WindowCreationTest, PositionOffTheScreenIsPulledBackAtCreation)
{
    installApplication();
    ASSERT_FALSE(monitorList().monitors.empty());
    const tRect area = monitorList().monitors.front().workArea;
    StandaloneWindow window;
    WindowCreateParams params;
    params.flags = CreateFlag::kSize | CreateFlag::kPosition;
    // A 300x100 window asked for 200 px left of the work area ends at left-50, moved 150 px right;
    // its top is already inside and stays.
    params.rect = {area.left - 200, area.top + 10, area.left + 100, area.top + 110};
    ASSERT_TRUE(window.create(params));
    EXPECT_EQ(window.impl()->position(), (tPoint{area.left - 50, area.top + 10}));
    window.destroy();
}

TEST_F(WindowCreationTest, WindowWithoutDeleteOnDestroyOutlivesItsNativeWindow)
{
    Application& app = installApplication();
    StandaloneWindow window;
    WindowCreateParams params;
    params.flags = CreateFlag::kSize;
    params.rect = {0, 0, 80, 60};
    ASSERT_TRUE(window.create(params));
    EXPECT_EQ(app.mainWindow(), &window);
    window.destroy();
    // destroy only retires the native window; after the sweep the implementation is gone, the main
    // window is cleared and quit is requested, yet the stack object itself remains usable.
    DETAIL::sweepRetiredWindows();
    EXPECT_EQ(window.impl(), nullptr);
    EXPECT_EQ(app.mainWindow(), nullptr);
    EXPECT_TRUE(app.quitRequested()); // the main window's end quits the application
    window.show(true);                // does nothing without an implementation
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace VQ::UIA
