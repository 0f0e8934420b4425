// The demonstration on the virtual device in a real X server, used as a
// person uses the window: clicks, the close button, the keyboard of the
// message box; checked on screenshots (sizes, colours, OCR of the texts).
#include "window/UpdaterWindowSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace VQ::MQ4DUO {
namespace {

using namespace std::chrono_literals;
using Testing::simplified;
using Testing::tRgb;
using Testing::UpdaterWindow;

constexpr const char* kDemoTitle = "MQ4DUO Updater (virtual device)";
constexpr tRgb kGutter{242, 242, 242};
constexpr tRgb kGutterUnderAbout{121, 121, 121};

// The demonstration's last line on standard output (a sanitizer's summary on
// standard error may follow it).
std::string firmwareAtExit(UpdaterWindow& demo)
{
    const auto lines = demo.process().lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->rfind("virtual device: firmware ", 0) == 0)
            return *line;
    return "none";
}

void demoShell(const std::string& command) { [[maybe_unused]] const int status = std::system(command.c_str()); }

class DemoWindowTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(xvfb.running()) << "Xvfb did not start"; }

    std::unique_ptr<UpdaterWindow> startDemo(std::vector<std::string> options, bool waitForWindow = true)
    {
        // One instance name per test process: runs side by side do not meet.
        options.insert(options.end(), {"--instance", "demo-window-test-" + std::to_string(::getpid())});
        return std::make_unique<UpdaterWindow>(xvfb, MQ4DUO_DEMO_PROGRAM, options, kDemoTitle, waitForWindow);
    }

    // The shot of a state: the window's client size, its gutters and what the
    // information panel says.
    std::string shootState(UpdaterWindow& demo, const std::string& name, const tRgb& gutter = kGutter)
    {
        const std::string shot = demo.shoot(Testing::screenshotPath(name));
        EXPECT_EQ(demo.width(shot), 627) << name;
        EXPECT_EQ(demo.height(shot), 335) << name;
        for (const auto& [x, y] : {std::pair{3, 3}, std::pair{3, 200}, std::pair{622, 330}, std::pair{300, 331}})
            EXPECT_EQ(demo.pixel(shot, x, y), gutter) << name << " at " << x << "," << y;
        return shot;
    }

    std::string message(UpdaterWindow& demo, const std::string& shot)
    {
        return simplified(demo.read(shot, Testing::kInfoPanel));
    }

    // Inside the button's frame, which OCR would take for letters.
    std::string button(UpdaterWindow& demo, const std::string& shot, const Testing::tBox& place)
    {
        return simplified(demo.read(shot, {place.x + 6, place.y + 5, place.width - 12, place.height - 10}, 7));
    }

    std::string field(UpdaterWindow& demo, const std::string& shot, const Testing::tBox& place)
    {
        return simplified(demo.read(shot, {place.x + 2, place.y + 1, place.width - 4, place.height - 2}, 7));
    }

    UIA::Test::XvfbServer xvfb;
};

// RESCAN without and with a device, a refused switch to DFU mode, RETRY after
// a power-cycle into DFU mode, the download with the wheel turning and a
// close request answered No, the wait for the restart, and FINISH.
TEST_F(DemoWindowTest, FromNoDeviceThroughARefusedSwitchToASuccessfulUpdate)
{
    auto demo = startDemo({"--unplugged"});
    ASSERT_FALSE(demo->window().empty()) << demo->lastLines();
    ASSERT_TRUE(demo->waitForState("ConnectDevice")) << demo->lastLines();
    std::string shot = shootState(*demo, "ConnectDevice");
    EXPECT_NE(message(*demo, shot).find("please connect your mixora q4 duo and click rescan"), std::string::npos)
        << message(*demo, shot);
    EXPECT_EQ(button(*demo, shot, Testing::kActionPlace), "rescan");
    EXPECT_EQ(button(*demo, shot, Testing::kQuitPlace), "quit");

    demo->click(Testing::kActionPlace);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(demo->process().countLines("state "), 1) << "RESCAN without a device changes nothing";

    demo->process().sendLine("fault refuses-detach");
    demo->process().sendLine("plug");
    ASSERT_TRUE(demo->process().waitForLine("virtual device: plugged in"));
    demo->click(Testing::kActionPlace);
    ASSERT_TRUE(demo->waitForState("UpdateAvailable")) << demo->lastLines();
    shot = shootState(*demo, "UpdateAvailable");
    EXPECT_NE(message(*demo, shot).find("a firmware update is available"), std::string::npos) << message(*demo, shot);
    EXPECT_EQ(button(*demo, shot, Testing::kActionPlace), "update");
    EXPECT_EQ(field(*demo, shot, Testing::kNewestValue), "0 2 9");
    EXPECT_EQ(field(*demo, shot, Testing::kInstalledValue), "0 2 8");
    EXPECT_EQ(field(*demo, shot, Testing::kSerialValue), "mq4d-000123");

    demo->click(Testing::kActionPlace);
    ASSERT_TRUE(demo->waitForState("UpdateModeFailed", 40s)) << demo->lastLines();
    shot = shootState(*demo, "UpdateModeFailed");
    EXPECT_NE(message(*demo, shot).find("failed to boot into firmware update mode"), std::string::npos)
        << message(*demo, shot);
    EXPECT_EQ(button(*demo, shot, Testing::kActionPlace), "retry");

    // Power-cycled into DFU mode; this time it stays away after the update
    // until plugged in again, so that the wait for the restart shows.
    demo->process().sendLine("fault stays-away-after-update");
    demo->process().sendLine("unplug");
    demo->process().sendLine("plug dfu");
    ASSERT_TRUE(demo->process().waitForLine("plugged in in DFU mode"));
    demo->click(Testing::kActionPlace);
    ASSERT_TRUE(demo->waitForState("Updating", 40s)) << demo->lastLines();
    shot = shootState(*demo, "Updating");
    EXPECT_NE(message(*demo, shot).find("please stand by"), std::string::npos) << message(*demo, shot);
    EXPECT_TRUE(demo->showsNothingAt(shot, Testing::kActionPlace));
    EXPECT_TRUE(demo->showsNothingAt(shot, Testing::kQuitPlace));
    std::set<std::string> wheelFrames;
    for (int i = 0; i < 6; ++i) {
        wheelFrames.insert(demo->run("xwd -silent -id " + demo->window() +
                                     " | convert xwd:- -crop 22x22+40+206 +repage -format %# info:"));
        std::this_thread::sleep_for(110ms);
    }
    EXPECT_GE(wheelFrames.size(), 3u) << "the wheel turns";

    // Closing now asks first; No keeps the window and the update.
    ASSERT_TRUE(UIA::Test::sendCloseRequest(xvfb.display(), std::stoul(demo->window())));
    const unsigned long box = demo->waitForMessageBox();
    ASSERT_NE(box, 0u) << demo->lastLines();
    demo->run("xdotool key --window " + std::to_string(box) + " Escape");

    // The download is over and the device is away: the wizard says so.
    bool waiting = false;
    for (int i = 0; i < 60 && !waiting; ++i) {
        std::this_thread::sleep_for(500ms);
        shot = demo->shoot(Testing::screenshotPath("Updating-waiting"));
        waiting = message(*demo, shot).find("waiting for reboot") != std::string::npos;
    }
    EXPECT_TRUE(waiting) << message(*demo, shot);
    EXPECT_EQ(demo->countWindows(), 1);

    demo->process().sendLine("fault none");
    demo->process().sendLine("plug");
    ASSERT_TRUE(demo->waitForState("Succeeded", 10s)) << demo->lastLines();
    shot = shootState(*demo, "Succeeded");
    EXPECT_NE(message(*demo, shot).find("was successfully updated"), std::string::npos) << message(*demo, shot);
    EXPECT_EQ(button(*demo, shot, Testing::kActionPlace), "finish") << "FINISH takes Action's place";

    demo->click(Testing::kActionPlace);
    EXPECT_EQ(demo->process().waitForExit(10s), 0) << demo->lastLines();
    EXPECT_EQ(firmwareAtExit(*demo), "virtual device: firmware 0.2.9");
}

TEST_F(DemoWindowTest, AFailedDownloadShowsErrorMinusTwo)
{
    auto demo = startDemo({"--fault", "stall-middle-block"});
    ASSERT_FALSE(demo->window().empty()) << demo->lastLines();
    ASSERT_TRUE(demo->waitForState("UpdateAvailable")) << demo->lastLines();
    demo->click(Testing::kActionPlace);
    ASSERT_TRUE(demo->waitForState("Updating", 40s)) << demo->lastLines();
    ASSERT_TRUE(demo->waitForState("Failed", 40s)) << demo->lastLines();
    const std::string shot = shootState(*demo, "Failed");
    const std::string said = message(*demo, shot);
    EXPECT_NE(said.find("an error occurred while updating your mixora q4 duo error -2"), std::string::npos) << said;
    EXPECT_NE(said.find("mq4duo updater"), std::string::npos) << said;
    EXPECT_EQ(button(*demo, shot, Testing::kActionPlace), "quit") << "Quit takes Action's place";

    demo->click(Testing::kActionPlace);
    EXPECT_EQ(demo->process().waitForExit(10s), 0) << demo->lastLines();
    EXPECT_EQ(firmwareAtExit(*demo), "virtual device: firmware 0.2.8");
}

// Up to date at once; About over it and away again; a second start opens no
// second window; closing without an update asks nothing.
TEST_F(DemoWindowTest, UpToDateWithAboutASecondStartAndAPlainClose)
{
    auto demo = startDemo({"--up-to-date"});
    ASSERT_FALSE(demo->window().empty()) << demo->lastLines();
    ASSERT_TRUE(demo->waitForState("UpToDate")) << demo->lastLines();
    std::string shot = shootState(*demo, "UpToDate");
    EXPECT_NE(message(*demo, shot).find("currently there is no newer firmware"), std::string::npos)
        << message(*demo, shot);
    EXPECT_EQ(button(*demo, shot, Testing::kActionPlace), "quit");
    EXPECT_TRUE(demo->showsNothingAt(shot, Testing::kQuitPlace));

    demo->click(Testing::kAboutButton);
    ASSERT_TRUE(demo->process().waitForLine("about shown")) << demo->lastLines();
    shot = shootState(*demo, "About", kGutterUnderAbout);
    const std::string about = simplified(demo->read(shot, {89, 31, 450, 274}));
    for (const char* text : {"mixora q4 duo updater", "mq4duo updater 3 22 1"})
        EXPECT_NE(about.find(text), std::string::npos) << text << " in: " << about;
    demo->click(300, 300);
    ASSERT_TRUE(demo->process().waitForLine("about hidden")) << demo->lastLines();
    shot = shootState(*demo, "UpToDate-after-About");

    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"/tmp/some/path"},
                                                  {"https://www.example.com/"}}) {
        auto second = startDemo(extra, false);
        EXPECT_EQ(second->process().waitForExit(15s), 0) << second->lastLines();
        EXPECT_TRUE(second->findOwnWindow(false).empty()) << "a window of the second process";
        EXPECT_EQ(demo->countWindows(), 1);
    }

    ASSERT_TRUE(UIA::Test::sendCloseRequest(xvfb.display(), std::stoul(demo->window())));
    EXPECT_TRUE(demo->windowGone(2s));
    EXPECT_EQ(demo->process().waitForExit(10s), 0) << demo->lastLines();
    EXPECT_EQ(firmwareAtExit(*demo), "virtual device: firmware 0.2.9");
}

// A device this user may not open: the wizard asks for a device as always,
// and a box over the window says what is wrong and what to do; after the fix
// RESCAN finds the device.
TEST_F(DemoWindowTest, ADeviceThatMayNotBeOpenedIsToldInABoxOwnedByTheWindow)
{
    auto demo = startDemo({"--fault", "no-permission"});
    ASSERT_FALSE(demo->window().empty()) << demo->lastLines();
    ASSERT_TRUE(demo->waitForState("ConnectDevice")) << demo->lastLines();
    const unsigned long box = demo->waitForMessageBox();
    ASSERT_NE(box, 0u) << "no box owned by the main window; " << demo->lastLines();
    const std::string boxShot = Testing::screenshotPath("NoPermissionBox");
    demo->run("xwd -silent -id " + std::to_string(box) + " | convert xwd:- " + boxShot);
    const std::string boxText =
        simplified(demo->run("convert " + boxShot + " -resize 300% -colorspace Gray -negate " + boxShot +
                             ".ocr.png && tesseract " + boxShot + ".ocr.png - 2>/dev/null"));
    std::filesystem::remove(boxShot + ".ocr.png");
    for (const char* part : {"may not open it", "udev rule", "replug", "plugdev"})
        EXPECT_NE(boxText.find(part), std::string::npos) << part << " in: " << boxText;
    ASSERT_TRUE(demo->clickBoxButton(box, "OK"));
    // The window repaints what the box covered.
    std::string shot;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(250ms);
        shot = demo->shoot(Testing::screenshotPath("ConnectDevice-no-permission"));
        if (demo->pixel(shot, 3, 3) == kGutter && demo->pixel(shot, 622, 330) == kGutter)
            break;
    }
    shot = shootState(*demo, "ConnectDevice-no-permission");
    EXPECT_NE(message(*demo, shot).find("please connect your mixora q4 duo and click rescan"), std::string::npos)
        << "the wizard's own text stays: " << message(*demo, shot);

    demo->process().sendLine("fault none");
    demo->click(Testing::kActionPlace);
    ASSERT_TRUE(demo->waitForState("UpdateAvailable")) << demo->lastLines();
    ASSERT_TRUE(UIA::Test::sendCloseRequest(xvfb.display(), std::stoul(demo->window())));
    EXPECT_EQ(demo->process().waitForExit(10s), 0) << demo->lastLines();
}

// Yes to the question: the window goes within about a second; the download
// is not cut short, and the program ends cleanly once it is over.
TEST_F(DemoWindowTest, ClosingDuringTheDownloadAnsweredYes)
{
    auto demo = startDemo({});
    ASSERT_FALSE(demo->window().empty()) << demo->lastLines();
    ASSERT_TRUE(demo->waitForState("UpdateAvailable")) << demo->lastLines();
    demo->click(Testing::kActionPlace);
    ASSERT_TRUE(demo->waitForState("Updating", 40s)) << demo->lastLines();

    ASSERT_TRUE(UIA::Test::sendCloseRequest(xvfb.display(), std::stoul(demo->window())));
    const unsigned long box = demo->waitForMessageBox();
    ASSERT_NE(box, 0u) << demo->lastLines();
    demo->run("xwd -silent -id " + std::to_string(box) + " | convert xwd:- " +
              Testing::screenshotPath("QuitQuestion"));
    ASSERT_TRUE(demo->clickBoxButton(box, "Yes"));
    const auto clicked = std::chrono::steady_clock::now();
    EXPECT_TRUE(demo->windowGone(3s));
    const auto gone = std::chrono::steady_clock::now() - clicked;
    EXPECT_LT(gone, 1500ms) << "the window stayed for " << std::chrono::duration_cast<std::chrono::milliseconds>(gone).count() << " ms";

    EXPECT_EQ(demo->process().waitForExit(40s), 0) << demo->lastLines();
    EXPECT_EQ(firmwareAtExit(*demo), "virtual device: firmware 0.2.9") << demo->lastLines();
}

// A skin folder beside the program that is broken in every way a download or
// a hand edit can break it: the window still opens, answers and closes, and
// what was wrong is said on standard error.
TEST_F(DemoWindowTest, ABrokenSkinFolderLeavesAWorkingWindow)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / ("broken-skin-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    for (const char* kind : {"stylesheets", "pictures", "fonts"})
        fs::create_directories(folder / "skin" / kind);
    const fs::path program = folder / "mq4duo-updater-demo";
    fs::copy_file(MQ4DUO_DEMO_PROGRAM, program);
    const fs::path skin = folder / "skin";
    std::ofstream(skin / "stylesheets/FirmwareUpdaterStyles.txt")
        << "$colorBackground = rgb( 242, 242;\nBar#FirmwareUpdaterTitlePanel { image: url( \"Bg_Header_FU.png\" ;";
    std::ofstream(skin / "pictures/Bg_Header_FU.png", std::ios::binary) << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0";
    std::ofstream(skin / "pictures/Logo_VQ.png");
    std::ofstream(skin / "fonts/RAVEV.ODE") << "this is not a font";
    demoShell("convert -size 7x5 xc:red PNG32:" + (skin / "pictures/Busywheel.png").string());

    auto demo = std::make_unique<UpdaterWindow>(
        xvfb, program.string(),
        std::vector<std::string>{"--instance", "broken-skin-test-" + std::to_string(::getpid())}, kDemoTitle);
    ASSERT_FALSE(demo->window().empty()) << demo->lastLines();
    EXPECT_TRUE(demo->waitForState("UpdateAvailable")) << demo->lastLines();
    EXPECT_GT(demo->process().countLines("Stylesheet error"), 0) << demo->lastLines();
    EXPECT_EQ(demo->process().countLines("the program's own is used"), 1) << demo->lastLines();
    EXPECT_EQ(demo->process().countLines("can't decode picture: Bg_Header_FU.png"), 1) << demo->lastLines();
    EXPECT_EQ(demo->process().countLines("can't decode picture: Logo_VQ.png"), 1) << demo->lastLines();
    // The program's stylesheet is in force (without the header picture the
    // panels move up): the window looks like itself and says what it should.
    const std::string shot = demo->shoot(Testing::screenshotPath("BrokenSkin"));
    EXPECT_EQ(demo->pixel(shot, 3, 200), kGutter);
    const std::string said = simplified(demo->read(shot, {0, 0, 627, 335}));
    EXPECT_NE(said.find("a firmware update is available for your mixora q4 duo"), std::string::npos) << said;

    ASSERT_TRUE(UIA::Test::sendCloseRequest(xvfb.display(), std::stoul(demo->window())));
    EXPECT_EQ(demo->process().waitForExit(10s), 0) << demo->lastLines();
    fs::remove_all(folder);
}

} // namespace
} // namespace VQ::MQ4DUO
