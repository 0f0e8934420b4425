// Drags as a person makes them, with xdotool on an X server of the test's
// own: inside one probe window (its thirds are a source, a target that takes
// drops and one that refuses), between two probe processes, and with a GTK
// window as an independent XDND peer.
#include "dragdrop/RogueXdndSource.h"
#include "window/RealWindowSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace VQ::UIA {
namespace {

using namespace std::chrono_literals;
using Test::ProbeProcess;
using Test::XvfbServer;

using Path = std::vector<std::pair<int, int>>;

// Screen places: probe A at x 0, probe B at x 400 (each 320 x 200, its
// thirds source / taker / refuser); the GTK peer at (400, 300), 300 x 200,
// its halves source / target.
const Path kSourceToTaker{{50, 100}, {60, 100}, {80, 110}, {120, 110}, {150, 100}};
// Like the path above, it starts in the source third, but it ends at x 250 in the refusing third;
// a probe is 320 wide, so its thirds split near x 107 and x 213.
const Path kSourceToRefuser{{50, 100}, {60, 100}, {120, 110}, {250, 100}, {260, 100}};
// y 260 is below the 200-pixel window, so the pointer leaves the taker and comes back to it before
// the drop.
const Path kOutAndBackIn{{50, 100}, {60, 100}, {150, 100}, {150, 260}, {150, 100}, {155, 100}};
// Probe B starts at x 400, so x 550 is 150 pixels into it, in B's taking third.
const Path kSourceToOtherProbe{{50, 100}, {60, 100}, {200, 100}, {450, 100}, {550, 100}, {555, 100}};
// The GTK window covers x 400 to 699, so (620, 390) is in its right half, its target.
const Path kSourceToGtk{{50, 100}, {60, 100}, {200, 200}, {400, 300}, {620, 390}, {625, 390}};
// The path starts at (470, 380) in the GTK window's source half and ends over probe A's taker.
const Path kGtkToProbe{{470, 380}, {480, 380}, {500, 370}, {300, 200}, {150, 100}, {155, 100}};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class DragX11Test : public ::testing::Test {
protected:
    // The server arguments pass through to Xvfb, so the image test can start a server without
    // Composite; the default is none.
    explicit DragX11Test(const std::vector<std::string>& serverArguments = {}) : xvfb(serverArguments) {}

    void SetUp() override
    {
        ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
        dir = ::testing::TempDir() + "drag-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        writeFile(file("text"), "dragged \xC3\xBC \xF0\x9F\x98\x80");
        writeFile(file("files"), "/tmp/a b\n/tmp/\xC3\xA9\n");
        // The URI list uses bare LF line ends, not CRLF.
        writeFile(file("uris"), "file:///tmp/x%20y\nfile:///tmp/z\n");
    }
    void TearDown() override
    {
        // A drag cut short by a failed check may leave button 1 down; this releases it before the
        // directory is removed.
        run("xdotool mouseup 1");
        std::filesystem::remove_all(dir);
    }

    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string run(const std::string& command) { return VQ::UIA::Test::runOnDisplay(xvfb.display(), command); }

    std::unique_ptr<ProbeProcess> startProbe(const std::string& title, int x, const std::string& out,
                                             bool dragFiles = false)
    {
        std::vector<std::string> arguments{UIA_DRAGDROP_PROBE, "--title", title, "--window-x", std::to_string(x),
                                           "--text", file("text"), "--files", file("files"), "--out", file(out)};
        if (dragFiles)
            arguments.push_back("--drag-files");
        auto probe = std::make_unique<ProbeProcess>(
            arguments, std::vector<std::string>{"DISPLAY=" + xvfb.display(), "SDL_VIDEODRIVER=x11"});
        // EXPECT rather than ASSERT, because gtest's ASSERT needs a function that returns void.
        EXPECT_TRUE(probe->waitForLine("ready"));
        // --sync waits until a visible window has exactly this title (anchored by ^ and $, so "A"
        // matches no longer title); timeout 10 bounds the wait.
        run("timeout 10 xdotool search --sync --onlyvisible --name '^" + title + "$'");
        return probe;
    }

    std::unique_ptr<ProbeProcess> startGtkPeer(const std::string& mode, const std::string& payload)
    {
        auto peer = std::make_unique<ProbeProcess>(
            std::vector<std::string>{"/usr/bin/python3", GTK_DND_PEER, "400", "300", file("gtk-out"), mode,
                                     file(payload)},
            std::vector<std::string>{"DISPLAY=" + xvfb.display(), "GDK_BACKEND=x11", "NO_AT_BRIDGE=1"});
        EXPECT_TRUE(peer->waitForLine("gtk-ready"));
        return peer;
    }

    // The mid-drag screenshot, when asked for, goes to shot.png.
    void drag(const Path& path, const std::string& key = "", bool escape = false, bool screenshot = false)
    {
        UIA::Test::dragAlong(xvfb.display(), path, key, escape, screenshot ? file("shot.png") : "");
    }

    XvfbServer xvfb;
    std::string dir;
};

TEST_F(DragX11Test, WithinOneWindowTheTargetsAnswerTheSourceHearsTheResult)
{
    auto probe = startProbe("A", 0, "out");
    // Holding Shift or Control changes both the source's result and the drop's effect, while Alt
    // shows only in the modifiers; the 15 after text is the text file's byte count, 8 + 2 + 1 + 4.
    const struct {
        const char* what;
        Path path;
        std::string key;
        bool escape;
        std::string result;
        std::string drop; // "" when none is expected
    } cases[] = {
        {"taken as a copy", kSourceToTaker, "", false, "source-result 1", "drop taker effect=1 mods=0x00000000 text 15"},
        {"Shift moves", kSourceToTaker, "shift", false, "source-result 2", "drop taker effect=2 mods=0x10000000"},
        {"Control links", kSourceToTaker, "ctrl", false, "source-result 4", "drop taker effect=4 mods=0x20000000"},
        {"Alt is in the record", kSourceToTaker, "alt", false, "source-result 1", "drop taker effect=1 mods=0x40000000"},
        {"refused", kSourceToRefuser, "", false, "source-result 128", ""},
        {"Escape", kSourceToTaker, "", true, "source-result 64", ""},
    };
    for (const auto& c : cases) {
        // Lines before this count belong to earlier cases and are not searched.
        const std::size_t before = probe->lines().size();
        drag(c.path, c.key, c.escape);
        EXPECT_EQ(probe->lineStarting("source-result", before), c.result) << c.what;
        // A drop comes before the result, so it is there by now or never.
        const std::string drop = probe->lineStarting("drop", before, 0ms);
        if (c.drop.empty())
            EXPECT_EQ(drop, "none") << c.what;
        else
            EXPECT_TRUE(drop.starts_with(c.drop)) << c.what << ": " << drop;
    }
    // Every case that dropped carried the same text, so out holds it whichever drop came last.
    EXPECT_EQ(readFile(file("out")), "dragged \xC3\xBC \xF0\x9F\x98\x80");
}

TEST_F(DragX11Test, OutOfTheTargetAndBackInLeavesThenEntersAgain)
{
    auto probe = startProbe("A", 0, "out");
    const std::size_t before = probe->lines().size();
    drag(kOutAndBackIn);
    EXPECT_EQ(probe->lineStarting("source-result", before), "source-result 1");
    std::vector<std::string> targetLines;
    const auto lines = probe->lines();
    // Keeps only the taker's lines, cut before " mods", so the list compares the events without
    // their modifiers.
    for (std::size_t i = before; i < lines.size(); ++i)
        if (lines[i].find("taker") != std::string::npos)
            targetLines.push_back(lines[i].substr(0, lines[i].find(" mods")));
    // After the drop, the taker still hears a final leave.
    EXPECT_EQ(targetLines, (std::vector<std::string>{"enter taker", "leave taker", "enter taker", "drop taker effect=1",
                                                     "leave taker"}));
}

TEST_F(DragX11Test, BetweenTwoProgramsOfOursOverXdnd)
{
    auto a = startProbe("A", 0, "out-a");
    auto b = startProbe("B", 400, "out-b");
    drag(kSourceToOtherProbe, "", false, true);
    EXPECT_EQ(a->lineStarting("source-result"), "source-result 1");
    EXPECT_TRUE(b->lineStarting("drop taker").starts_with("drop taker effect=1"));
    // out-b is probe B's output, so the text reached the second process whole.
    EXPECT_EQ(readFile(file("out-b")), "dragged \xC3\xBC \xF0\x9F\x98\x80");
}

// With a 32-bit visual the image has alpha; without one (no Composite) the
// Shape extension cuts out its colour key. Either way only the disc shows.
struct tImageServer {
    // The name becomes the test's suffix and part of the kept screenshot's file name.
    const char* name;
    std::vector<std::string> arguments;
};

class DragImageX11Test : public DragX11Test, public ::testing::WithParamInterface<tImageServer> {
protected:
    // The parameter is read in the constructor because the server is a base member built there,
    // before SetUp runs.
    DragImageX11Test() : DragX11Test(GetParam().arguments) {}
};

TEST_P(DragImageX11Test, TheDragImageFollowsThePointer)
{
    auto a = startProbe("A", 0, "out-a");
    drag(kSourceToTaker, "", false, true);
    EXPECT_EQ(a->lineStarting("source-result"), "source-result 1");
    // Asks ImageMagick for one pixel of the screenshot as "r g b", with each channel scaled to
    // 0-255.
    const auto rgb = [&](int x, int y) {
        const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        return run("convert " + file("shot.png") + " -format '%[fx:int(255*" + at + ".r)] %[fx:int(255*" + at +
                   ".g)] %[fx:int(255*" + at + ".b)]' info:");
    };
    // An orange disc of radius 14 centred on the pointer at (150, 100), over
    // the window's dark blue-grey; the corners of its 32 x 32 square are
    // not part of it.
    int red = 0, green = 0, blue = 255;
    const std::string centre = rgb(150, 100);
    ASSERT_EQ(std::sscanf(centre.c_str(), "%d %d %d", &red, &green, &blue), 3) << centre;
    EXPECT_GT(red, 150) << centre;
    EXPECT_LT(blue, 60) << centre;
    // (135, 85) is 15 pixels left of and above the centre, about 21.2 pixels away: outside the
    // radius of 14, yet inside the 32 x 32 square, whose corners reach 16 each way.
    const std::string corner = rgb(135, 85);
    ASSERT_EQ(std::sscanf(corner.c_str(), "%d %d %d", &red, &green, &blue), 3) << corner;
    // A red value below 120 shows that this corner pixel is neither the disc nor its square.
    EXPECT_LT(red, 120) << corner << " (the key or the image's square shows)";
    // Kept for a look.
    std::filesystem::copy_file(file("shot.png"),
                               ::testing::TempDir() + "drag-image-shot-" + GetParam().name + ".png",
                               std::filesystem::copy_options::overwrite_existing);
}

// The second server runs with Composite disabled, so the Shape path is tested; the names become
// the test suffixes.
INSTANTIATE_TEST_SUITE_P(Servers, DragImageX11Test,
                         ::testing::Values(tImageServer{"alpha", {}},
                                           tImageServer{"shape", {"-extension", "Composite"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragX11Test, OurTextAndFilesReachAGtkWindow)
{
    auto peer = startGtkPeer("--text", "text");
    {
        // The first probe lives only in this block; the file-dragging probe F later starts at the
        // same x 0.
        auto probe = startProbe("A", 0, "out");
        drag(kSourceToGtk);
        EXPECT_EQ(probe->lineStarting("source-result"), "source-result 1");
        EXPECT_EQ(peer->lineStarting("gtk-drop"), "gtk-drop UTF8_STRING copy 15");
        EXPECT_EQ(readFile(file("gtk-out")), "dragged \xC3\xBC \xF0\x9F\x98\x80");
    }
    auto files = startProbe("F", 0, "out", true);
    const std::size_t before = peer->lines().size();
    drag(kSourceToGtk);
    EXPECT_EQ(files->lineStarting("source-result"), "source-result 1");
    // 39 is the URI list's byte count: 19 for the first line and 20 for the second, CRLF included.
    EXPECT_EQ(peer->lineStarting("gtk-drop", before), "gtk-drop text/uri-list copy 39");
    // gtk-out holds only the file list, so the second drop replaced the text of the first.
    EXPECT_EQ(readFile(file("gtk-out")), "file:///tmp/a%20b\r\nfile:///tmp/%C3%A9\r\n");
}

TEST_F(DragX11Test, AGtkWindowsTextAndFilesReachUs)
{
    auto probe = startProbe("A", 0, "out");
    {
        auto peer = startGtkPeer("--text", "text");
        drag(kGtkToProbe);
        EXPECT_TRUE(probe->lineStarting("drop taker").starts_with("drop taker effect=1")) ;
        EXPECT_EQ(peer->lineStarting("gtk-drag-end"), "gtk-drag-end copy");
        EXPECT_EQ(readFile(file("out")), "dragged \xC3\xBC \xF0\x9F\x98\x80");
    }
    auto peer = startGtkPeer("--uris", "uris");
    const std::size_t before = probe->lines().size();
    drag(kGtkToProbe);
    // The LF-ended URIs from the file arrive as two paths, with %20 decoded to a space.
    EXPECT_TRUE(probe->lineStarting("drop taker", before).ends_with("files 2"));
    EXPECT_EQ(readFile(file("out")), "/tmp/x y\n/tmp/z\n");
}

} // namespace
} // namespace VQ::UIA

namespace VQ::UIA {
namespace {

using Test::RogueXdndSource;

TEST_F(DragX11Test, MisbehavingSourcesEndCleanlyAndEveryDropIsFinished)
{
    auto probe = startProbe("A", 0, "out");
    // This is the window id xdotool prints for the exact title A; std::stoul throws if nothing was
    // found.
    const unsigned long target = std::stoul(run("xdotool search --onlyvisible --name '^A$' | head -1"));
    const struct {
        const char* what;
        int extraTypes;
        RogueXdndSource::eAnswer answer;
    } cases[] = {
        {"never converts", 0, RogueXdndSource::eAnswer::Never},
        {"10,000 types", 10000, RogueXdndSource::eAnswer::Never},
        {"a 100 MB offer that never comes", 2, RogueXdndSource::eAnswer::HundredMegabytesIncr},
    };
    for (const auto& c : cases) {
        RogueXdndSource source(xvfb.display());
        ASSERT_TRUE(source.connected());
        const std::size_t before = probe->lines().size();
        // Enters over the probe's window with extraTypes additional types, up to 10,000.
        source.enter(target, c.extraTypes);
        EXPECT_TRUE(source.position(150, 100)) << c.what;
        // The drop gets its answer after the bounded waits for the data.
        EXPECT_TRUE(source.dropAndAwaitFinished(c.answer, 10s)) << c.what;
        // Whatever the source does, the taker still gets its drop and logs it as having received
        // nothing.
        EXPECT_TRUE(probe->lineStarting("drop taker", before).ends_with(" nothing")) << c.what;
    }

    RogueXdndSource vanishing(xvfb.display());
    const std::size_t before = probe->lines().size();
    vanishing.enter(target, 0);
    EXPECT_TRUE(vanishing.position(150, 100));
    // The source disappears after a position and before any drop, so the probe must treat this as
    // a leave and log no drop.
    vanishing.vanish();
    EXPECT_EQ(probe->lineStarting("leave taker", before), "leave taker");
    EXPECT_EQ(probe->lineStarting("drop", before, 0ms), "none");

    // Still alive and answering.
    drag(kSourceToTaker);
    // before still counts from the vanishing case, so this is the first result since then, which
    // comes from the ordinary drag.
    EXPECT_EQ(probe->lineStarting("source-result", before), "source-result 1");
}

} // namespace
} // namespace VQ::UIA
