// The probe window in a real X server (Xvfb), driven with xdotool as a user
// would: mouse, wheel, keys, the close button; and a screenshot of it.
#include "window/RealWindowSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace VQ::UIA {
namespace {

using namespace std::chrono_literals;
namespace support = VQ::UIA::Test;
using Test::ProbeProcess;

// Gathers at most the probe's last 12 output lines, one per line, as a failure message; with 30
// lines it starts at index 18, with 5 at index 0, and the comparison keeps the unsigned index from
// going below zero.
std::string lastLines(ProbeProcess& probe)
{
    const auto lines = probe.lines();
    std::string text;
    for (std::size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}
using Test::XvfbServer;

// Each test owns an Xvfb server as a fixture member, so it exists before SetUp; a server that
// failed to start ends the test before any probe runs.
class RealWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
    }

    // The probe's path becomes argv[0] and the loop starts after it; the value after each
    // "--instance" gets "-<pid>", so {"--instance", "real-window-input"} turns into
    // "real-window-input-4321" under pid 4321, while a trailing "--instance" without a value is
    // left alone.
    std::unique_ptr<ProbeProcess> startProbe(std::vector<std::string> options)
    {
        options.insert(options.begin(), UIA_WINDOW_PROBE);
        // One instance name per test process: runs side by side do not meet.
        for (std::size_t i = 1; i + 1 < options.size(); ++i)
            if (options[i] == "--instance")
                options[i + 1] += "-" + std::to_string(::getpid());
        // x11 and nothing else: a missing display must fail, not fall back.
        auto probe = std::make_unique<ProbeProcess>(
            options, std::vector<std::string>{"DISPLAY=" + xvfb.display(), "SDL_VIDEODRIVER=x11"});
        return probe;
    }

    // Looks for the visible window titled exactly "UIA Probe" that belongs to the probe's process
    // id; an empty string means none showed.
    std::string findWindow(const ProbeProcess& probe)
    {
        return support::visibleWindowOf(xvfb.display(), probe.pid(), "UIA Probe");
    }

    std::string run(const std::string& command) { return support::runOnDisplay(xvfb.display(), command); }

    // ImageMagick's fx reads each channel at (x, y) as 0..1, multiplies it by 255 and truncates it
    // with int(), printed as "r,g,b"; pure red comes back as "255,0,0".
    std::string pixel(const std::string& png, int x, int y)
    {
        const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        return run("convert " + png + " -format '%[fx:int(255*" + at + ".r)],%[fx:int(255*" + at +
                   ".g)],%[fx:int(255*" + at + ".b)]' info:");
    }

    // The probe lives in the test body, so it ends before the fixture and this server are
    // destroyed.
    XvfbServer xvfb;
};

TEST_F(RealWindowTest, ShowsThePictureAndDeliversMouseAndKeyboardAsFrameworkEvents)
{
    auto probe = startProbe({"--instance", "real-window-input"});
    // If the probe never draws, all of its output is printed to show how far it got.
    ASSERT_TRUE(probe->waitForLine("first-frame")) << testing::PrintToString(probe->lines());
    const std::string window = findWindow(*probe);
    ASSERT_FALSE(window.empty());

    const std::string shot = std::string(::testing::TempDir()) + "uia_real_window.png";
    // xwd captures only this window by id and convert turns it into a PNG in gtest's temporary
    // directory, so the pixel checks read the picture as it reached the X server.
    run("xwd -silent -id " + window + " | convert xwd:- " + shot);
    EXPECT_EQ(pixel(shot, 70, 50), "255,0,0");
    EXPECT_EQ(pixel(shot, 190, 50), "0,255,0");
    EXPECT_EQ(pixel(shot, 310, 50), "0,0,255");
    EXPECT_EQ(pixel(shot, 0, 334), "0,0,254"); // the gradient's corner
    EXPECT_EQ(run("identify -format '%wx%h' " + shot), "627x335");

    // The short sleep lets the move arrive before the press, so the probe reports motion (1002)
    // and a single enter (1004), then a press (kind=1) and a release (kind=2) at the same point.
    run("xdotool mousemove --window " + window + " 100 50 sleep 0.1 click 1");
    EXPECT_TRUE(probe->waitForLine("event 1002 x=100 y=50 mods=0x00000000"));
    EXPECT_EQ(probe->countLines("event 1004 "), 1); // entered once
    EXPECT_TRUE(probe->waitForLine("event 1000 x=100 y=50 mods=0x00000000 button=1 kind=1"));
    EXPECT_TRUE(probe->waitForLine("event 1000 x=100 y=50 mods=0x00000000 button=1 kind=2"));

    // Without --window the clicks land where the pointer already is; two clicks 60 ms apart must
    // come out as kind=3, and X button 3 is reported as button=2.
    run("xdotool click --repeat 2 --delay 60 1");
    EXPECT_TRUE(probe->waitForLine("button=1 kind=3"));
    run("xdotool click 3");
    EXPECT_TRUE(probe->waitForLine("event 1000 x=100 y=50 mods=0x00000000 button=2 kind=1"));

    // X button 5 scrolls down as delta=-120; with Shift held (mods 0x10000000) the same button is
    // reported as horizontal, and button 4 gives +120.
    run("xdotool mousemove --window " + window + " 120 60 sleep 0.1 click 5");
    EXPECT_TRUE(probe->waitForLine("event 1003 x=120 y=60 mods=0x00000000 delta=-120 vertical=1"));
    run("xdotool keydown --window " + window + " shift click 5 keyup --window " + window + " shift");
    EXPECT_TRUE(probe->waitForLine("event 1003 x=120 y=60 mods=0x10000000 delta=-120 vertical=0"));
    run("xdotool click 4");
    EXPECT_TRUE(probe->waitForLine("delta=120 vertical=1"));

    // One key gives three lines: the press with first=1, the text, and the release.
    run("xdotool key --window " + window + " a");
    EXPECT_TRUE(probe->waitForLine("event 1100 code=0x00000041 physical=0x00000041 first=1"));
    EXPECT_TRUE(probe->waitForLine("event 1102 text=a"));
    EXPECT_TRUE(probe->waitForLine("event 1101 code=0x00000041 physical=0x00000041"));
    run("xdotool key --window " + window + " F10");
    EXPECT_TRUE(probe->waitForLine("event 1100 code=0x0001000a physical=0x0001000a first=1"));

    // A lone Alt only changes the modifier mask (1103), from 0x40000000 back to 0, and must add no
    // 1100 press, so the count stays as it was.
    const int keysBefore = probe->countLines("event 1100");
    run("xdotool key --window " + window + " Alt_L");
    EXPECT_TRUE(probe->waitForLine("event 1103 mask=0x40000000"));
    EXPECT_TRUE(probe->waitForLine("event 1103 mask=0x00000000"));
    EXPECT_EQ(probe->countLines("event 1100"), keysBefore);

    // A drag with the cursor hidden goes on past the screen's right edge.
    const int windowX = std::stoi(run("xdotool getwindowgeometry --shell " + window + " | sed -n 's/^X=//p'"));
    run("xdotool key --window " + window + " h");
    ASSERT_TRUE(probe->waitForLine("cursor hidden"));
    // The pointer stops at screen column 1023 and then moves 400 further right; with the cursor
    // hidden the probe must report x values beyond the edge.
    run("xdotool mousemove --window " + window + " 100 50 mousedown 1 sleep 0.1 mousemove 1023 300 sleep 0.2 "
        "mousemove_relative 400 0 sleep 0.2 mouseup 1");
    EXPECT_TRUE(probe->waitForLine("button=1 kind=2"));
    // Lines beginning with "event 1001 x=" (13 characters) are motion lines; stoi reads the number
    // and stops at the following space.
    int furthest = 0;
    for (const auto& line : probe->lines())
        if (line.rfind("event 1001 x=", 0) == 0)
            furthest = std::max(furthest, std::stoi(line.substr(13)));
    // With windowX = 100 the edge lies at about 923 in window coordinates, so the check asks for
    // more than 1224, which only the extra relative motion can reach.
    EXPECT_GT(furthest, 1024 - windowX + 300) << lastLines(*probe);

    // A keyboard layout change refills the key table: on a German layout the
    // key that types Z is where the US layout has Y.
    // (Without a window manager the focus follows the pointer: bring it back.)
    run("setxkbmap de");
    // The pointer goes back over the window first, and the 0.3 s sleep gives the focus time to
    // follow before the key is sent.
    run("xdotool mousemove --window " + window + " 100 50 sleep 0.3 key --window " + window + " z");
    EXPECT_TRUE(probe->waitForLine("event 1100 code=0x0000005a physical=0x00000059 first=1")) << lastLines(*probe);
    // Back to the US layout for the rest of the server's life.
    run("setxkbmap us");

    // The 40 ms timer runs: 25 ticks is a second.
    EXPECT_TRUE(probe->waitForLine("tick 25", 5s));

    // xdotool prints window ids in decimal, so stoul reads them; an accepted close must end with
    // exit code 0 and exactly one shutdown line.
    ASSERT_TRUE(support::sendCloseRequest(xvfb.display(), std::stoul(window)));
    EXPECT_TRUE(probe->waitForLine("may-quit yes"));
    EXPECT_EQ(probe->waitForExit(), 0) << lastLines(*probe);
    EXPECT_EQ(probe->countLines("shutdown"), 1);
}

TEST_F(RealWindowTest, MessageBoxBelongsToTheWindowAndAnswersWithItsKeys)
{
    auto probe = startProbe({"--instance", "real-window-message-box"});
    ASSERT_TRUE(probe->waitForLine("first-frame"));
    const std::string window = findWindow(*probe);
    ASSERT_FALSE(window.empty());
    // The main window's _NET_WM_ICON must hold a 16 by 16 first icon.
    EXPECT_EQ(support::windowIconSize(xvfb.display(), std::stoul(window)), (std::pair<long, long>{16, 16}));

    run("xdotool key --window " + window + " m");
    // The box is found by its WM_TRANSIENT_FOR pointing at the main window; the screenshot is only
    // saved, and nothing is checked on it.
    const unsigned long box = support::waitForTransientOf(xvfb.display(), std::stoul(window));
    ASSERT_NE(box, 0u);
    const std::string shot = std::string(::testing::TempDir()) + "uia_message_box.png";
    run("xwd -silent -id " + std::to_string(box) + " | convert xwd:- " + shot);
    // Return answers the first box with Yes, Escape the second with No.
    run("xdotool key --window " + std::to_string(box) + " Return");
    EXPECT_TRUE(probe->waitForLine("answer Yes"));

    run("xdotool key --window " + window + " m");
    const unsigned long second = support::waitForTransientOf(xvfb.display(), std::stoul(window));
    ASSERT_NE(second, 0u);
    run("xdotool key --window " + std::to_string(second) + " Escape");
    EXPECT_TRUE(probe->waitForLine("answer No"));
    EXPECT_TRUE(probe->waitForLine("tick 25", 5s)); // the loop goes on
}

TEST_F(RealWindowTest, CloseButtonAsksFirstAndARefusalKeepsTheWindowOpen)
{
    // With --refuse-quit the first close request is turned down: the timer keeps ticking, the same
    // window stays, and no 1000001 event arrives; the later Alt+F4 is accepted.
    auto probe = startProbe({"--refuse-quit", "1", "--instance", "real-window-close"});
    ASSERT_TRUE(probe->waitForLine("first-frame"));
    const std::string window = findWindow(*probe);
    ASSERT_FALSE(window.empty());

    ASSERT_TRUE(support::sendCloseRequest(xvfb.display(), std::stoul(window)));
    EXPECT_TRUE(probe->waitForLine("may-quit refused"));
    EXPECT_TRUE(probe->waitForLine("tick 25", 5s)); // still running
    EXPECT_EQ(findWindow(*probe), window);
    EXPECT_EQ(probe->countLines("event 1000001"), 0);

    // Alt+F4 that nobody claims is a close request too.
    // (xdotool complains that the window is gone when it releases the keys.)
    run("xdotool key --window " + window + " alt+F4 2>/dev/null");
    EXPECT_TRUE(probe->waitForLine("may-quit yes"));
    // Only an accepted close request produces the 1000001 event.
    EXPECT_TRUE(probe->waitForLine("event 1000001"));
    EXPECT_EQ(probe->waitForExit(), 0) << lastLines(*probe);
}

TEST(SingleInstance, SecondProcessHandsItsArgumentOverAndExits)
{
    // No display needed: the dummy driver.
    const std::vector<std::string> environment{"SDL_VIDEODRIVER=dummy"};
    // The process id in the instance name keeps parallel runs of this test apart.
    const std::string instance = "single-instance-test-" + std::to_string(::getpid());
    ProbeProcess first({UIA_WINDOW_PROBE, "--instance", instance}, environment);
    ASSERT_TRUE(first.waitForLine("ready"));

    const struct {
        std::string argument;
        std::string delivered;
    } cases[] = {
        {"/tmp/firmware/image.bin", "open-path /tmp/firmware/image.bin"},
        {"https://example.com/a?b#c", "open-url https://example.com/a?b#c"},
    };
    for (const auto& c : cases) {
        // Each later process with an argument must hand it to the first one, print
        // second-instance, exit 0 and never reach ready; a path arrives as open-path, a URL as
        // open-url.
        ProbeProcess second({UIA_WINDOW_PROBE, "--instance", instance, c.argument}, environment);
        EXPECT_EQ(second.waitForExit(), 0);
        EXPECT_EQ(second.countLines("second-instance"), 1);
        EXPECT_EQ(second.countLines("ready"), 0);
        EXPECT_TRUE(first.waitForLine(c.delivered)) << c.argument;
    }
    // Anything but a well-formed hand-over is dropped and the guard listens on.
    {
        // An abstract Unix socket: value initialisation leaves sun_path[0] zero, the name follows
        // it, and the length counts only the bytes used, with no terminating NUL; connect
        // succeeding shows the first process listens at this name.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string key = "vq-uia-instance/" + std::to_string(::getuid()) + "/" + instance;
        std::memcpy(address.sun_path + 1, key.data(), key.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + key.size());
        const std::uint32_t oversized[2] = {10003, 1u << 30};
        const std::uint32_t truncated[2] = {10006, 100};
        // Each connection sends only an 8-byte header and closes; MSG_NOSIGNAL keeps a peer that
        // already hung up from raising SIGPIPE here.
        for (const auto* header : {oversized, truncated}) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), length), 0);
            ASSERT_EQ(::send(fd, header, 8, MSG_NOSIGNAL), 8);
            ::close(fd);
        }
        ProbeProcess after({UIA_WINDOW_PROBE, "--instance", instance, "/tmp/still/listening"}, environment);
        EXPECT_EQ(after.waitForExit(), 0);
        EXPECT_TRUE(first.waitForLine("open-path /tmp/still/listening"));
        // Three open- lines: the two cases above and this one, so neither raw header delivered
        // anything.
        EXPECT_EQ(first.countLines("open-"), 3);
    }
    // Without an argument the second one still refuses to run.
    ProbeProcess bare({UIA_WINDOW_PROBE, "--instance", instance}, environment);
    EXPECT_EQ(bare.waitForExit(), 0);
    EXPECT_EQ(bare.countLines("second-instance"), 1);

    // Another identifier is another program.
    ProbeProcess other({UIA_WINDOW_PROBE, "--instance", instance + "-other", "--quit-after", "100"}, environment);
    EXPECT_TRUE(other.waitForLine("ready"));
    EXPECT_EQ(other.waitForExit(), 0);

    ::kill(first.pid(), SIGTERM);
}

} // namespace
} // namespace VQ::UIA

namespace VQ::UIA {
namespace {

TEST(RealWindowWithoutDisplay, FailsLoudlyInsteadOfFallingBackOffScreen)
{
    // The display number is one this test starts no server on, and with x11 forced the probe must
    // report the failure and exit 0 rather than run without a display.
    VQ::UIA::Test::ProbeProcess probe({UIA_WINDOW_PROBE, "--instance", "no-display-" + std::to_string(::getpid())},
                                      {"DISPLAY=:4093", "SDL_VIDEODRIVER=x11"});
    EXPECT_EQ(probe.waitForExit(), 0);
    EXPECT_EQ(probe.countLines("video initialisation failed"), 1);
    EXPECT_EQ(probe.countLines("framework-failed"), 1);
    EXPECT_EQ(probe.countLines("ready"), 0);
}

} // namespace
} // namespace VQ::UIA
