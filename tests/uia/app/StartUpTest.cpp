/*
 * Tests frameworkMain's start-up and shutdown order, how the language code is resolved, and module
 * and application registration. RecordingApplication and the callbacks that prepare sets on the
 * test module all append to one log, so each test compares the whole sequence of calls. TearDown
 * resets the process-wide module so that callbacks and the application do not carry over into the
 * next test.
 */
#include "app/UiaTestSupport.h"

#include "VQ/UIA/App/Framework.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VQ::UIA {
namespace {

using Test::testModule;

class RecordingApplication final : public Application {
public:
    RecordingApplication(std::vector<std::string>& log, bool initResult) : m_log(log), m_initResult(initResult) {}
    ~RecordingApplication() override { m_log.push_back("app-destroyed"); }
    bool init() override
    {
        m_log.push_back("app-init");
        return m_initResult;
    }
    void shutdown(bool initOk) override { m_log.push_back(std::string("app-shutdown ") + (initOk ? "ok" : "failed")); }
    void attachModule(AppModule* module) override
    {
        m_log.push_back(module ? "attach" : "detach");
        Application::attachModule(module);
    }
    // Returns at once, so no event loop runs during these tests.
    int run() override
    {
        m_log.push_back("run");
        return 0;
    }

private:
    std::vector<std::string>& m_log;
    bool m_initResult;
};

class StartUpTest : public ::testing::Test {
protected:
    void TearDown() override { testModule().reset(); }

    void prepare(bool applicationInit)
    {
        // Returns an empty code.
        testModule().languageCodeFor = [this](bool fromSettings) {
            log.push_back(std::string("language ") + (fromSettings ? "settings" : "default"));
            return std::string();
        };
        testModule().onInit = [this, applicationInit] {
            log.push_back("module-init");
            return testModule().setApplication(std::make_unique<RecordingApplication>(log, applicationInit));
        };
        testModule().onShutdown = [this](bool initOk) {
            log.push_back(std::string("module-shutdown ") + (initOk ? "ok" : "failed"));
        };
    }

    int runMain()
    {
        char name[] = "program";
        char* argv[] = {name, nullptr};
        return frameworkMain(1, argv);
    }

    std::vector<std::string> log;
};

TEST_F(StartUpTest, RunsBetweenInitAndShutdownAndReleasesTheApplicationTopDown)
{
    prepare(true);
    EXPECT_EQ(runMain(), 0);
    // The module's shutdown callback is logged before the application's shutdown, then the
    // application is detached and destroyed.
    EXPECT_EQ(log, (std::vector<std::string>{"language default", "module-init", "attach", "app-init", "run",
                                             "module-shutdown ok", "app-shutdown ok", "detach", "app-destroyed"}));
}

TEST_F(StartUpTest, FailedInitSkipsTheLoopButShutsDownTwice)
{
    prepare(false);
    EXPECT_EQ(runMain(), 0);
    // A failed application init skips run, and the application's shutdown is logged both before
    // and after the module's; the exit code is still 0.
    EXPECT_EQ(log, (std::vector<std::string>{"language default", "module-init", "attach", "app-init",
                                             "app-shutdown failed", "module-shutdown failed", "app-shutdown failed",
                                             "detach", "app-destroyed"}));
}

TEST_F(StartUpTest, LocaleWishDecidesWhereTheLanguageComesFrom)
{
    prepare(true);
    testModule().wantsLocale = true;
    testModule().languageCodeFor = [this](bool fromSettings) {
        log.push_back(std::string("language ") + (fromSettings ? "settings" : "default"));
        // Longer than 15 characters, so only its first 15 are kept.
        return std::string("Klingon-and-more-than-fifteen");
    };
    runMain();
    EXPECT_EQ(log.front(), "language settings");
    EXPECT_EQ(processLanguageCode(), "Klingon-and-mor");
}

// With an empty code, the low byte of the language id picks the code, so 0x0407 and 0x0807 both
// give DEU; ids not listed and 0 give ENG. The last row is 14 ASCII bytes plus a two-byte
// sequence, so a 15-byte cut would split it and 14 bytes are kept.
TEST(LanguageCode, EmptyCodeFollowsTheUsersPrimaryLanguage)
{
    const struct {
        std::string code;
        std::uint16_t languageId;
        std::string expected;
    } cases[] = {
        {"", 0x0407, "DEU"}, {"", 0x0807, "DEU"}, {"", 0x040A, "SPA"}, {"", 0x040C, "FRA"},
        {"", 0x0410, "ITA"}, {"", 0x0411, "JPN"}, {"", 0x0409, "ENG"}, {"", 0x0419, "ENG"},
        {"", 0, "ENG"},      {"NLD", 0x0407, "NLD"},
        {"0123456789abcdefgh", 0, "0123456789abcde"},
        // Cut at a character boundary, never inside a sequence.
        {"abcdefghijklmn\xC3\xA9", 0, "abcdefghijklmn"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveLanguageCode(c.code, c.languageId), c.expected) << c.code << " " << c.languageId;
}

TEST(AppModuleTest, FirstModuleWinsAndASecondApplicationIsRefused)
{
    {
        // A module created later does not replace the first one as the instance.
        VQ::UIA::Test::TestModule later;
        EXPECT_EQ(AppModule::instance(), &testModule());
    }
    EXPECT_EQ(AppModule::instance(), &testModule());

    std::vector<std::string> log;
    EXPECT_TRUE(testModule().setApplication(std::make_unique<RecordingApplication>(log, true)));
    IApplication* first = testModule().application();
    EXPECT_FALSE(testModule().setApplication(std::make_unique<RecordingApplication>(log, true)));
    EXPECT_EQ(testModule().application(), first);
    EXPECT_EQ(Application::instance(), first);
    // reset releases the application and also clears Application::instance.
    testModule().reset();
    EXPECT_EQ(Application::instance(), nullptr);
}

TEST(AppModuleTest, FileVersionIsTheProgramVersion)
{
    std::string version = "v";
    EXPECT_TRUE(AppModule::fileVersion(version));
    EXPECT_EQ(version, "v3.22.1");
}

} // namespace
} // namespace VQ::UIA
