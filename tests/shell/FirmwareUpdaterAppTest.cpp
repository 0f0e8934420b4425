/*
 * Tests the updater's application as the module builds it, on SDL's dummy driver with the virtual
 * device bench plugged in. Each test drives the application through handleEvent, either with a
 * command id or with the may-quit event. Message boxes are answered from a queue held by
 * ScopedMessageBoxes, and the tests check the requests that queue records. Web addresses are
 * caught by a recording script placed first on PATH. The last test builds the application
 * directly, without the module's init, so that no wizard or window exists yet.
 */
#include "ShellTestSupport.h"
#include "UpgradeLogicTestSupport.h"
#include "WizardTestSupport.h"

#include "VQ/MQ4DUO/Shell/FirmwareUpdaterApp.h"
#include "VQ/MQ4DUO/Shell/ProductDescription.h"
#include "VQ/MQ4DUO/UI/UpdateWizardMainWidget.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/VWL/Widget/Label.h"
#include "VQ/VWL/Widget/WindowingPane.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace VQ::MQ4DUO {
namespace {

namespace fs = std::filesystem;
using GP::eMessageBoxAnswer;

// Depth-first search that checks a node before its children and returns the first widget whose id
// matches, or nullptr. A match on the root returns the root itself.
const VWL::Widget* findById(const VWL::Widget& widget, const std::string& id)
{
    if (widget.id().text() == id)
        return &widget;
    for (const auto& child : widget.children())
        if (const VWL::Widget* found = findById(*child, id))
            return found;
    return nullptr;
}

// A stand-in for the desktop's handler of web addresses, first on PATH: it
// writes the address it was given into a file.
class RecordingBrowser {
public:
    // The folder name carries the process id, so test processes running side by side never share
    // the script or its output.
    RecordingBrowser() : m_bin(fs::path(testing::TempDir()) / ("shell-browser-" + std::to_string(::getpid())))
    {
        fs::remove_all(m_bin);
        fs::create_directories(m_bin);
        const fs::path script = m_bin / "xdg-open";
        // The script writes the address with printf '%s' and no newline, so it compares exactly.
        // It writes into tmp and then renames it to opened, so takeOpened's existence check never
        // sees a half-written file.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (m_bin / "tmp").string() << "'\nmv '"
                              << (m_bin / "tmp").string() << "' '" << (m_bin / "opened").string() << "'\n";
        // Without the execute bit the shell's PATH lookup would skip the script and find the real
        // handler.
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        // getenv returns null when PATH is unset; an empty string is then kept so the destructor
        // still has something to restore.
        m_oldPath = path ? path : "";
        ::setenv("PATH", (m_bin.string() + ":" + m_oldPath).c_str(), 1);
    }
    ~RecordingBrowser()
    {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        fs::remove_all(m_bin);
    }

    // The address it was started with; empty when it was not started in time.
    std::string takeOpened()
    {
        const fs::path opened = m_bin / "opened";
        // Polls for at most 500 × 10 ms, that is five seconds, before reading whatever is there.
        for (int i = 0; i < 500 && !fs::exists(opened); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(opened);
        std::stringstream text;
        text << in.rdbuf();
        // Removing the file makes the next call wait for a fresh address instead of returning the
        // previous one.
        fs::remove(opened);
        return text.str();
    }

private:
    fs::path m_bin;
    std::string m_oldPath;
};

// The product's module with the updater's application, on the dummy driver,
// with the virtual device plugged in.
class UpdaterAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module.init());
        app = dynamic_cast<FirmwareUpdaterApp*>(module.application());
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override { module.shutdown(true); }

    // The id is passed by address, as the command event expects. The result tells whether anyone
    // handled it.
    bool sendCommand(std::int32_t id) { return app->handleEvent(UIA::EventCode::kCommand, &id); }

    // The bench is declared before the module, so it is destroyed after the module has shut down
    // and let go of the device.
    Testing::VirtualQ4DuoBench bench;
    MQ4DUOUpdaterAppModule module{Testing::dummyDisplayVariant()};
    FirmwareUpdaterApp* app = nullptr;
};

TEST_F(UpdaterAppTest, OpensItsWindowWithTheWizardThatHasAlreadySearchedOnce)
{
    ASSERT_NE(app->wizard(), nullptr);
    ASSERT_NE(app->pane(), nullptr);
    EXPECT_EQ(app->name(), "MIXORA Q4 DUO UPDATER");
    EXPECT_EQ(app->pane()->root(), app->wizard());
    EXPECT_EQ(app->wizard()->id().text(), "FirmwareUpdaterMainWidget");
    // The main window and the pane's window are the same object.
    ASSERT_EQ(app->mainWindow(), app->pane()->window());
    const UIA::tSize client = app->mainWindow()->clientSize();
    EXPECT_EQ(client.width, 627);
    EXPECT_EQ(client.height, 335);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    // The wizard searched once during init and found the virtual device needing the newer
    // firmware.
    EXPECT_EQ(app->wizard()->state(), UpdateWizardMainWidget::UpdateAvailable);

    const auto* version = dynamic_cast<const VWL::Label*>(findById(*app->wizard(), "FirmwareUpdaterAboutVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "MQ4DUO Updater 3.22.1");
}

TEST_F(UpdaterAppTest, AnswersAboutKnowledgeBaseAndHomePageCommands)
{
    RecordingBrowser browser;
    ASSERT_FALSE(app->wizard()->aboutShown());
    EXPECT_TRUE(sendCommand(Command::kAbout));
    EXPECT_TRUE(app->wizard()->aboutShown());

    EXPECT_TRUE(sendCommand(Command::kKnowledgeBase));
    EXPECT_EQ(browser.takeOpened(), kKnowledgeBaseAddress);
    EXPECT_TRUE(sendCommand(Command::kHomePage));
    EXPECT_EQ(browser.takeOpened(), kHomePageAddress);
    // rfind with position 0 only matches at the start, so comparing with 0 is a starts-with test.
    for (const char* address : {kKnowledgeBaseAddress, kHomePageAddress})
        EXPECT_EQ(std::string(address).rfind("https://www.example.com/", 0), 0u) << address;

    // Ids of nobody's go to the framework, which does not know them either.
    EXPECT_FALSE(sendCommand(30004));
    // An unknown command leaves the window open.
    EXPECT_TRUE(app->mainWindow());
}

// One row per situation: what the user answers, and whether a question, permission to quit and
// stop requests are expected.
struct tQuitCase {
    const char* name;
    bool updateRunning;
    eMessageBoxAnswer userAnswer;
    bool asked;
    bool mayQuit;
    int stopRequests;
};

TEST_F(UpdaterAppTest, AsksBeforeQuittingOnlyWhileAnUpdateRuns)
{
    const tQuitCase cases[] = {
        {"no update", false, eMessageBoxAnswer::Yes, false, true, 0},
        {"update, Yes", true, eMessageBoxAnswer::Yes, true, true, 1},
        {"update, No", true, eMessageBoxAnswer::No, true, false, 0},
    };
    for (const tQuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The box queue is scoped to each iteration, so every case starts with no recorded
        // requests. When no question is asked, the queued answer goes unused.
        WizardTest::ScopedMessageBoxes boxes;
        boxes.boxes->answers.push_back(c.userAnswer);
        int stopRequests = 0;
        FirmwareUpdaterDescription& description = *module.description();
        // The lambdas capture the case and the counter by reference and replace the description's
        // callables for each case.
        description.isUpdateRunning = [&] { return c.updateRunning; };
        description.stopUpdateThread = [&] { ++stopRequests; };

        // Starting at true means a false result proves the handler cleared it.
        bool mayQuit = true;
        app->handleEvent(UIA::EventCode::kMayQuit, &mayQuit);
        EXPECT_EQ(mayQuit, c.mayQuit);
        EXPECT_EQ(stopRequests, c.stopRequests);
        ASSERT_EQ(boxes.boxes->requests.size(), c.asked ? 1u : 0u);
        if (!c.asked)
            continue;
        const GP::MessageBoxRequest& box = boxes.boxes->requests.front();
        EXPECT_EQ(box.text, "An update is currently in progress. Interrupting the update process may damage the "
                            "device.\nDo you really want to quit ?");
        EXPECT_EQ(box.caption, "MIXORA Q4 DUO UPDATER");
        EXPECT_EQ(box.icon, GP::eMessageBoxIcon::Question);
        EXPECT_EQ(box.buttons.buttons, (std::vector<eMessageBoxAnswer>{eMessageBoxAnswer::Yes, eMessageBoxAnswer::No}));
        // The default button is an index into the button list, so 1 selects No.
        EXPECT_EQ(box.buttons.defaultButton, 1u) << "No is the default";
    }
}

TEST_F(UpdaterAppTest, QuitCommandClosesTheWindowUnlessTheQuestionIsAnsweredNo)
{
    WizardTest::ScopedMessageBoxes boxes;
    // Answers are consumed in order: the first quit gets No and the second gets Yes.
    boxes.boxes->answers = {eMessageBoxAnswer::No, eMessageBoxAnswer::Yes};
    module.description()->isUpdateRunning = [] { return true; };
    module.description()->stopUpdateThread = [] {};
    EXPECT_TRUE(sendCommand(UIA::CommandId::kQuit));
    EXPECT_NE(app->mainWindow(), nullptr) << "answered No: the window stays";
    EXPECT_TRUE(sendCommand(UIA::CommandId::kQuit));
    EXPECT_EQ(app->mainWindow(), nullptr) << "answered Yes: the window is gone";
    EXPECT_TRUE(app->quitRequested());
}

// Command 30003 can arrive before the wizard exists (the menu of a hosting
// program, a hand-over): there is nothing to show yet, and nothing may end
// the program.
TEST(UpdaterAppBeforeInit, AboutCommandBeforeTheWizardExistsIsIgnored)
{
    MQ4DUOUpdaterUpgradeLogic logic;
    const auto description = makeProductDescription(logic);
    // Built straight from a description with no module init, so neither the wizard nor the window
    // exists.
    FirmwareUpdaterApp app(description.get());
    std::int32_t about = Command::kAbout;
    // The command still counts as handled, and nothing throws.
    EXPECT_NO_THROW(EXPECT_TRUE(app.handleEvent(UIA::EventCode::kCommand, &about)));
    EXPECT_EQ(app.wizard(), nullptr);
}

} // namespace
} // namespace VQ::MQ4DUO
