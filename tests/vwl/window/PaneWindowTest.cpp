// Buttons in a windowing pane in a real X server (Xvfb), driven with xdotool
// as a person would; the printed signals and the screenshot's pixels show
// what the pane made of it (default stylesheet: grey 192 idle, 208 hovered,
// 176 pressed, bars 32).
#include "window/RealWindowSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace VQ::VWL {
namespace {

using namespace std::chrono_literals;
using UIA::Test::ProbeProcess;
using UIA::Test::XvfbServer;

class PaneWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
        probe = std::make_unique<ProbeProcess>(std::vector<std::string>{VWL_WINDOW_PROBE},
                                               std::vector<std::string>{"DISPLAY=" + xvfb.display(),
                                                                        "SDL_VIDEODRIVER=x11"});
        ASSERT_TRUE(probe->waitForLine("first-frame")) << testing::PrintToString(probe->lines());
        window = UIA::Test::visibleWindowOf(xvfb.display(), probe->pid(), "VWL Probe");
        ASSERT_FALSE(window.empty());
        // Start with the pointer outside the window.
        run("xdotool mousemove 700 500");
    }

    std::string run(const std::string& command) { return UIA::Test::runOnDisplay(xvfb.display(), command); }

    void xdotool(const std::string& arguments) { run("xdotool " + arguments); }

    // Grey level at (x, y) of a fresh screenshot, after the pane's next ticks
    // have repainted; "r,g,b" when it is not grey.
    std::string greyAt(int x, int y)
    {
        std::this_thread::sleep_for(200ms);
        const std::string shot = std::string(::testing::TempDir()) + "vwl-pane-window.png";
        run("xwd -silent -id " + window + " | convert xwd:- " + shot);
        const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        const std::string rgb = run("convert " + shot + " -format '%[fx:int(255*" + at + ".r+0.5)],%[fx:int(255*" +
                                    at + ".g+0.5)],%[fx:int(255*" + at + ".b+0.5)]' info:");
        const auto comma = rgb.find(',');
        if (comma != std::string::npos && rgb.substr(0, comma) + "," + rgb.substr(0, comma) + "," + rgb.substr(0, comma) == rgb)
            return rgb.substr(0, comma);
        return rgb;
    }

    bool waitFor(const std::string& line) { return probe->waitForLine(line, 5s); }

    XvfbServer xvfb;
    std::unique_ptr<ProbeProcess> probe;
    std::string window;
};

TEST_F(PaneWindow, HoverPressAndClickShowInSignalsAndPixels)
{
    EXPECT_EQ(greyAt(50, 30), "192");
    EXPECT_EQ(greyAt(5, 5), "32");

    xdotool("mousemove --window " + window + " 50 30");
    ASSERT_TRUE(waitFor("signal one entered")) << testing::PrintToString(probe->lines());
    EXPECT_EQ(greyAt(50, 30), "208");
    EXPECT_EQ(greyAt(150, 30), "192");

    xdotool("mousedown 1");
    ASSERT_TRUE(waitFor("signal one pressed button=1"));
    EXPECT_EQ(greyAt(50, 30), "176");
    xdotool("mouseup 1");
    ASSERT_TRUE(waitFor("signal one clicked button=1"));
    EXPECT_EQ(greyAt(50, 30), "208");

    // Pressed, dragged out, released: no click; the button shows pressed
    // while held outside. (Past the double-click time first: a second press
    // within it would be a double click, which counts as a click here.)
    std::this_thread::sleep_for(800ms);
    xdotool("mousedown 1");
    ASSERT_TRUE(waitFor("signal one pressed"));
    xdotool("mousemove --window " + window + " 100 100");
    ASSERT_TRUE(waitFor("signal one left"));
    EXPECT_EQ(greyAt(50, 30), "176");
    xdotool("mouseup 1");
    ASSERT_TRUE(waitFor("signal one released"));
    EXPECT_EQ(probe->countLines("signal one clicked"), 1) << testing::PrintToString(probe->lines());
    EXPECT_EQ(greyAt(50, 30), "192");

    // The disabled label over the lower half lets the click through.
    std::this_thread::sleep_for(800ms);
    xdotool("mousemove --window " + window + " 50 50 click 1");
    ASSERT_TRUE(waitFor("signal one entered"));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(probe->countLines("signal one clicked"), 2) << testing::PrintToString(probe->lines());

    // Right click.
    std::this_thread::sleep_for(800ms);
    xdotool("click 3");
    ASSERT_TRUE(waitFor("signal one rightClicked button=2"));
}

TEST_F(PaneWindow, DoubleClickHoverCountdownAndEnter)
{
    xdotool("mousemove --window " + window + " 250 40 click --repeat 2 --delay 80 1");
    ASSERT_TRUE(waitFor("signal three doubleClicked")) << testing::PrintToString(probe->lines());
    EXPECT_EQ(probe->countLines("signal three clicked"), 1);
    EXPECT_EQ(probe->countLines("signal three pressed"), 2);

    // Three ticks of 40 ms after entering, then again.
    xdotool("mousemove --window " + window + " 150 40");
    ASSERT_TRUE(waitFor("signal two entered"));
    ASSERT_TRUE(waitFor("signal two timerExpired"));
    ASSERT_TRUE(waitFor("signal two timerRepeated"));
    xdotool("mousemove --window " + window + " 150 100");
    ASSERT_TRUE(waitFor("signal two left"));
    std::this_thread::sleep_for(300ms);
    const int expired = probe->countLines("signal two timerExpired");
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(probe->countLines("signal two timerExpired"), expired);

    // Enter goes to the input widget, "three", whose mode emits clicked.
    xdotool("key --window " + window + " Return");
    ASSERT_TRUE(waitFor("signal three clicked button=0"));
}

} // namespace
} // namespace VQ::VWL
