// Widgets as drag sources and targets in a real window under Xvfb, dragged
// with xdotool as a person would (the probe's thirds: source, taker,
// refuser).
#include "window/RealWindowSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace VQ::VWL {
namespace {

using namespace std::chrono_literals;
using UIA::Test::ProbeProcess;
using UIA::Test::XvfbServer;
using Path = std::vector<std::pair<int, int>>;

// Each path starts in the source's third at (50, 50) and takes a short first step before crossing;
// this one ends at x = 150, inside the taker's 100..200 third.
const Path kSourceToTaker{{50, 50}, {60, 50}, {80, 55}, {120, 55}, {150, 50}};
// Passes over the taker on its way to x = 260, inside the refuser's 200..300 third, so the drop
// lands where the widget refuses.
const Path kSourceToRefuser{{50, 50}, {60, 50}, {120, 55}, {250, 50}, {260, 50}};
// The step to (150, 160) goes below the 100-pixel-high client, so the pointer leaves the taker and
// then comes back into it before the drop at (155, 50).
const Path kOutAndBackIn{{50, 50}, {60, 50}, {150, 50}, {150, 160}, {150, 50}, {155, 50}};

class WidgetDragX11Test : public ::testing::Test {
protected:
    // The probe gets the Xvfb display and the SDL x11 driver, and prints "ready" once its window
    // shows. xdotool then finds the window by its exact title, giving up after 10 seconds; an
    // empty answer means it was not found.
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
        probe = std::make_unique<ProbeProcess>(std::vector<std::string>{VWL_DRAGDROP_PROBE},
                                               std::vector<std::string>{"DISPLAY=" + xvfb.display(),
                                                                        "SDL_VIDEODRIVER=x11"});
        ASSERT_TRUE(probe->waitForLine("ready")) << testing::PrintToString(probe->lines());
        window = run("timeout 10 xdotool search --sync --onlyvisible --name '^VWL Drag Probe$' | head -1");
        ASSERT_FALSE(window.empty());
    }
    // Releases button 1 so that a drag cut short by a failed assertion does not leave the pointer
    // pressed for the next test.
    void TearDown() override { run("xdotool mouseup 1"); }

    std::string run(const std::string& command) { return UIA::Test::runOnDisplay(xvfb.display(), command); }

    // Passes the path, the held key, the Escape choice and the screenshot file to dragAlong
    // unchanged; the first test varies key and escape, and the second asks for a screenshot.
    void drag(const Path& path, const std::string& key = "", bool escape = false, const std::string& shot = "")
    {
        UIA::Test::dragAlong(xvfb.display(), path, key, escape, shot);
    }

    // ImageMagick's fx reads each channel as 0..1, scales it by 255 and rounds with +0.5, giving
    // "R,G,B". For example, the source's fill 0xFF3060C0 reads "48,96,192".
    std::string colourAt(const std::string& shot, int x, int y)
    {
        const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        return run("convert " + shot + " -format '%[fx:int(255*" + at + ".r+0.5)],%[fx:int(255*" + at +
                   ".g+0.5)],%[fx:int(255*" + at + ".b+0.5)]' info:");
    }

    // Constructed before SetUp runs, which only checks that it is running.
    XvfbServer xvfb;
    std::unique_ptr<ProbeProcess> probe;
    std::string window;
};

TEST_F(WidgetDragX11Test, WidgetToWidgetTheTargetAnswersTheSourceHearsTheResult)
{
    // Each case gives a drag, the result line the source must print, and the start of the taker's
    // drop line. The mods values are the bits the probe's dragOver tests: 0x10000000 for Shift and
    // 0x20000000 for Control.
    const struct {
        const char* what;
        Path path;
        std::string key;
        bool escape;
        std::string result;
        std::string drop; // "" when none is expected
    } cases[] = {
        {"taken as a copy", kSourceToTaker, "", false, "source-result 1",
         "drop taker effect=1 mods=0x00000000 text=dragged"},
        {"Shift moves", kSourceToTaker, "shift", false, "source-result 2", "drop taker effect=2 mods=0x10000000"},
        {"Control links", kSourceToTaker, "ctrl", false, "source-result 4", "drop taker effect=4 mods=0x20000000"},
        {"Alt is in the record", kSourceToTaker, "alt", false, "source-result 1",
         "drop taker effect=1 mods=0x40000000"},
        {"refused", kSourceToRefuser, "", false, "source-result 128", ""},
        {"Escape", kSourceToTaker, "", true, "source-result 64", ""},
    };
    for (const auto& c : cases) {
        // Lines are only searched from this index on, so a line from an earlier case cannot
        // satisfy a later one.
        const std::size_t before = probe->lines().size();
        drag(c.path, c.key, c.escape);
        EXPECT_EQ(probe->lineStarting("source-result", before), c.result) << c.what;
        // A drop comes before the result, so it is there by now or never.
        const std::string drop = probe->lineStarting("drop", before, 0ms);
        // lineStarting answers "none" when no line matches, as with the refuser, which returns no
        // effect, or with Escape.
        if (c.drop.empty())
            EXPECT_EQ(drop, "none") << c.what;
        else
            EXPECT_TRUE(drop.starts_with(c.drop)) << c.what << ": " << drop;
    }
}

TEST_F(WidgetDragX11Test, OutOfTheTargetAndBackInLeavesThenEntersAgain)
{
    const std::size_t before = probe->lines().size();
    const std::string shot = ::testing::TempDir() + "vwl-widget-drag.png";
    drag(kOutAndBackIn, "", false, shot);
    // Mid-drag the window still shows its widgets; the source's picture,
    // pressed at (50, 50), hangs from the pointer, which ends between (150,
    // 50) and (155, 50): it covers the taker at x = 150 either way and
    // reaches no further than x = 205.
    EXPECT_EQ(colourAt(shot, 50, 20), "48,96,192");
    // The taker's own green, 0x30A040, must not show here.
    EXPECT_EQ(colourAt(shot, 150, 20), "48,96,192");
    // The refuser's 0xC03030 is 192,48,48, uncovered because the picture stops at x = 205.
    EXPECT_EQ(colourAt(shot, 250, 20), "192,48,48");
    // There are no modifiers, so the taker answers copy, and copy comes back to the source as 1.
    EXPECT_EQ(probe->lineStarting("source-result", before), "source-result 1");
    std::vector<std::string> targetLines;
    const auto lines = probe->lines();
    for (std::size_t i = before; i < lines.size(); ++i)
        if (lines[i].find("taker") != std::string::npos)
            targetLines.push_back(lines[i].substr(0, lines[i].find(" mods")));
    // The expected order has a second enter after coming back in, and one more leave after the
    // drop.
    EXPECT_EQ(targetLines,
              (std::vector<std::string>{"enter taker", "leave taker", "enter taker", "drop taker effect=1", "leave taker"}));
}

} // namespace
} // namespace VQ::VWL
