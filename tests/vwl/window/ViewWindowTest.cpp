// vwl-view's window in an Xvfb of its own, driven with xdotool and commands
// on its standard input: screenshots (xwd) against colours worked out by
// hand and against vwl-view's own off-screen PNG, and the rectangles each
// repaint presents.
#include "window/RealWindowSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace VQ::VWL {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using UIA::Test::ProbeProcess;
using UIA::Test::XvfbServer;

// 300 x 200 at scale 1. R is opaque; T, placed at (150, 120) 100 x 50, is
// half-transparent red over it; the button B (12 x 10 from its picture,
// frames red, green, blue) sits at (0, 40) in the row below T's strip;
// L (100 x 60) follows it.
constexpr const char* kStylesheet = R"(
Bar#R { background-color: rgb(32, 64, 96); }
Bar#T { x: 150; y: 120; width: 100; height: 50; background-color: rgba(255, 0, 0, 128); }
Bar#Strip { height: 40; }
Bar#Row { height: 60; }
Button#B { image: url("frames.png"); animations: 3; }
Button#B:down { animation-index: 2; }
Button#B:over { animation-index: 1; }
Label#L { width: 100; font-size: 13; foreground-color: rgb(255, 255, 255); background-color: rgb(0, 0, 0); }
)";

constexpr const char* kTree = "Bar R dir=16\n"
                              "  Bar Strip\n"
                              "  Bar Row dir=1\n"
                              "    Button B\n"
                              "    Label L text=\"Hello\"\n"
                              "  Bar T\n";

struct tRgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const tRgb&) const = default;
};

void PrintTo(const tRgb& c, std::ostream* out) { *out << c.r << "," << c.g << "," << c.b; }

// A translucent colour over an opaque pixel, the framework's blending
// written out: e = 255 - a; A' = a + (e * A + 127) / 255;
// c' = (c * a + A' / 2 + (A * (C * e) + 127) / 255) / A'.
tRgb over(tRgb source, int alpha, tRgb below)
{
    const int e = 255 - alpha;
    const int outAlpha = alpha + (e * 255 + 127) / 255;
    auto channel = [&](int c, int under) {
        return std::min(255, (c * alpha + outAlpha / 2 + (255 * (under * e) + 127) / 255) / outAlpha);
    };
    return {channel(source.r, below.r), channel(source.g, below.g), channel(source.b, below.b)};
}

class ViewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
        folder = fs::path(::testing::TempDir()) / ("vwl-view-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "skin" / "stylesheets");
        fs::create_directories(folder / "skin" / "pictures");
        std::ofstream(folder / "skin" / "stylesheets" / "view.txt") << kStylesheet;
        fs::copy_file(fs::path(TEST_DATA_DIR) / "pictures" / "frames.png", folder / "skin" / "pictures" / "frames.png");
        writeTree("tree.txt", kTree);
    }

    void TearDown() override
    {
        view.reset();
        fs::remove_all(folder);
    }

    void writeTree(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }

    // vwl-view from the test's folder, so that it finds the skin there.
    std::string viewCommand(const std::string& arguments) const
    {
        return "cd '" + folder.string() + "' && exec " + std::string(VWL_VIEW) + " " + arguments;
    }

    void openWindow()
    {
        view = std::make_unique<ProbeProcess>(
            std::vector<std::string>{"/bin/sh", "-c",
                                     viewCommand("--size 300x200 --png start.png --window view.txt tree.txt")},
            std::vector<std::string>{"DISPLAY=" + xvfb.display(), "SDL_VIDEODRIVER=x11"});
        ASSERT_TRUE(view->waitForLine("painted")) << testing::PrintToString(view->lines());
        window = UIA::Test::visibleWindowOf(xvfb.display(), view->pid(), "vwl-view");
        ASSERT_FALSE(window.empty());
        run("xdotool mousemove 700 500");
    }

    std::string run(const std::string& command) { return UIA::Test::runOnDisplay(xvfb.display(), command); }

    // The next repaint after `seen` of them: its line.
    std::string nextPainted(int seen)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (view->countLines("painted") <= seen && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        for (const std::string& line : view->lines())
            if (line.rfind("painted", 0) == 0 && seen-- == 0)
                return line;
        return {};
    }

    std::string shot(const std::string& name)
    {
        std::this_thread::sleep_for(150ms); // a tick or two: any pending repaint is on screen
        const std::string path = (folder / name).string();
        run("xwd -silent -id " + window + " | convert xwd:- " + path);
        return path;
    }

    tRgb pixel(const std::string& picture, int x, int y)
    {
        const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        const std::string text = run("convert '" + picture + "' -format '%[fx:int(255*" + at + ".r+0.5)] %[fx:int(255*" +
                                     at + ".g+0.5)] %[fx:int(255*" + at + ".b+0.5)]' info:");
        tRgb c;
        std::istringstream(text) >> c.r >> c.g >> c.b;
        return c;
    }

    // The colour at (x, y) once it is the expected one, or the last one seen
    // after 5 s: a loaded machine may take a few ticks to repaint.
    tRgb settledPixel(int x, int y, tRgb expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        tRgb seen;
        do
            seen = pixel(shot("settling.png"), x, y);
        while (!(seen == expected) && std::chrono::steady_clock::now() < deadline);
        return seen;
    }

    // Pixels whose colour differs (alpha left aside: the window shows colour only).
    std::string differingPixels(const std::string& a, const std::string& b)
    {
        return run("compare -metric AE '" + a + "' -alpha off '" + b + "' -alpha off null: 2>&1");
    }

    XvfbServer xvfb;
    fs::path folder;
    std::unique_ptr<ProbeProcess> view;
    std::string window;
};

TEST_F(ViewWindow, ColoursMatchTheHandWorkedBlendAndTheOffScreenPicture)
{
    openWindow();
    const tRgb root{32, 64, 96};
    const std::string start = shot("start-window.png");
    EXPECT_EQ(pixel(start, 290, 190), root);
    EXPECT_EQ(pixel(start, 200, 140), over({255, 0, 0}, 128, root)) << "T over R";
    EXPECT_EQ(pixel(start, 150, 120), over({255, 0, 0}, 128, root));
    EXPECT_EQ(pixel(start, 149, 120), root);
    EXPECT_EQ(pixel(start, 250, 170), root);
    EXPECT_EQ(pixel(start, 5, 45), (tRgb{255, 0, 0})) << "B shows frame 0";
    EXPECT_EQ(pixel(start, 12, 99), (tRgb{0, 0, 0})) << "L's background";
    EXPECT_EQ(differingPixels(start, (folder / "start.png").string()), "0");

    // Hidden, T's last place is repainted; the picture equals vwl-view's
    // off-screen one of a tree where T starts hidden.
    const int seen = view->countLines("painted");
    view->sendLine("hide R/T");
    EXPECT_EQ(nextPainted(seen), "painted 150 120 100 50");
    const std::string hidden = shot("hidden-window.png");
    EXPECT_EQ(pixel(hidden, 200, 140), root);
    std::string treeHidden = kTree;
    treeHidden.replace(treeHidden.find("Bar T"), 5, "Bar T hidden");
    writeTree("hidden.txt", treeHidden);
    ASSERT_EQ(std::system(viewCommand("--size 300x200 --png hidden.png view.txt hidden.txt").c_str()), 0);
    EXPECT_EQ(differingPixels(hidden, (folder / "hidden.png").string()), "0");

    // Shown again unmoved: painted again, blended once (not twice).
    view->sendLine("show R/T");
    EXPECT_EQ(nextPainted(seen + 1), "painted 150 120 100 50");
    const std::string shown = shot("shown-window.png");
    EXPECT_EQ(pixel(shown, 200, 140), over({255, 0, 0}, 128, root));
    EXPECT_EQ(differingPixels(shown, start), "0");
}

TEST_F(ViewWindow, HoverAndPressSwitchTheButtonsFrame)
{
    openWindow();
    run("xdotool mousemove --window " + window + " 6 45");
    EXPECT_EQ(settledPixel(5, 45, {0, 255, 0}), (tRgb{0, 255, 0})) << "hovered: frame 1";
    run("xdotool mousedown 1");
    EXPECT_EQ(settledPixel(5, 45, {0, 0, 255}), (tRgb{0, 0, 255})) << "pressed: frame 2";
    run("xdotool mouseup 1");
    EXPECT_EQ(settledPixel(5, 45, {0, 255, 0}), (tRgb{0, 255, 0}));
    run("xdotool mousemove --window " + window + " 200 190");
    EXPECT_EQ(settledPixel(5, 45, {255, 0, 0}), (tRgb{255, 0, 0}));
    EXPECT_EQ(differingPixels(shot("away.png"), (folder / "start.png").string()), "0");
}

TEST_F(ViewWindow, AChangedLabelPresentsOnlyItsRectangle)
{
    openWindow();
    const std::string before = shot("before.png");
    const int seen = view->countLines("painted");
    view->sendLine("text R/Row/L Changed text");
    EXPECT_EQ(nextPainted(seen), "painted 12 40 100 60");
    const std::string after = shot("after.png");
    // The ink changed, and only inside the label: the box around the
    // differing pixels ("WxH+X+Y").
    const std::string box =
        run("convert '" + before + "' '" + after + "' -compose difference -composite -format '%@' info:");
    int w = 0, h = 0, x = -1, y = -1;
    ASSERT_EQ(std::sscanf(box.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y), 4) << box;
    EXPECT_GT(w * h, 0);
    EXPECT_GE(x, 12);
    EXPECT_GE(y, 40);
    EXPECT_LE(x + w, 112);
    EXPECT_LE(y + h, 100);
}

} // namespace
} // namespace VQ::VWL
