// The headless updater: its command line, and the whole update it drives
// against the virtual device, with what it prints and the exit code a
// script relies on.
#include "UpgradeLogicTestSupport.h"

#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"
#include "VQ/MQ4DUO/CLI/HeadlessOptions.h"
#include "VQ/MQ4DUO/CLI/HeadlessUpdate.h"
#include "VQ/MQ4DUO/CLI/VirtualQ4DuoSession.h"

#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::MQ4DUO::Testing {
namespace {

using namespace CLI;

struct tCommandLineCase {
    std::vector<std::string_view> args;
    bool understood;
    bool virtualDevice = false;
    std::string fault = "none";
    int reconnectSearches = 300;
};

class HeadlessCommandLine : public ::testing::TestWithParam<tCommandLineCase> {};

TEST_P(HeadlessCommandLine, IsUnderstoodOrRefusedWithAReason)
{
    const tCommandLineCase& c = GetParam();
    std::string error;
    const auto options = parseHeadlessOptions(c.args, error);
    ASSERT_EQ(options.has_value(), c.understood) << error;
    if (!options) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(options->virtualDevice, c.virtualDevice);
    EXPECT_EQ(options->fault, c.fault);
    EXPECT_EQ(options->reconnectSearches, c.reconnectSearches);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, HeadlessCommandLine,
    ::testing::Values(tCommandLineCase{{}, true}, tCommandLineCase{{"--virtual"}, true, true},
                      tCommandLineCase{{"--virtual", "--fault", "stall-middle-block"}, true, true,
                                       "stall-middle-block"},
                      tCommandLineCase{{"--reconnect-searches", "10"}, true, false, "none", 10},
                      tCommandLineCase{{"--virtual", "--fault", "no-such-fault"}, false},
                      tCommandLineCase{{"--virtual", "--fault"}, false},
                      tCommandLineCase{{"--fault", "none"}, false},
                      tCommandLineCase{{"--reconnect-searches", "0"}, false},
                      tCommandLineCase{{"--reconnect-searches", "5x"}, false},
                      tCommandLineCase{{"--reconnect-searches"}, false}, tCommandLineCase{{"--bogus"}, false}));

TEST(HeadlessCommandLine, UsageListsEveryFaultAndEveryExitCode)
{
    const std::string usage = headlessUsage("mq4duo-headless");
    for (const auto& fault : VirtualDevice::namedFaults())
        EXPECT_NE(usage.find(fault.name), std::string::npos) << fault.name;
    for (const auto& [code, meaning] : exitCodeMeanings())
        EXPECT_NE(usage.find(meaning), std::string::npos) << code;
}

struct tHeadlessCase {
    std::string fault;
    int exitCode;
    std::vector<std::string> printed;
};

std::ostream& operator<<(std::ostream& out, const tHeadlessCase& c)
{
    return out << c.fault;
}

class HeadlessRun : public ::testing::TestWithParam<tHeadlessCase> {};

TEST_P(HeadlessRun, EndsWithTheExitCodeOfItsOutcomeAndSaysWhatHappened)
{
    const tHeadlessCase& c = GetParam();
    GP::VirtualClock clock;
    const GP::ScopedClock scopedClock(clock);
    VirtualQ4DuoSession session(VirtualDevice::faultsNamed(c.fault).value());
    LockstepClock pacer(clock, [&session] {
        return session.bus().controlTransferCount() + session.bus().resetCount();
    });
    MQ4DUOUpdaterUpgradeLogic logic;
    std::ostringstream out;
    tHeadlessSetup setup;
    setup.reconnectSearches = 10;
    setup.watch = &session;
    setup.ownClock = &pacer;

    const tHeadlessOutcome outcome = HeadlessUpdate(logic, out, setup).run();

    EXPECT_EQ(exitCodeOf(outcome.end), c.exitCode) << out.str();
    for (const std::string& text : c.printed)
        EXPECT_NE(out.str().find(text), std::string::npos) << "missing \"" << text << "\" in\n" << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HeadlessRun,
    ::testing::Values(
        tHeadlessCase{"none",
                      exitUpdated,
                      {"found: Mixora Q4 Duo, serial MQ4D-000123, revision 0.2.8", "in DFU mode",
                       "blocks sent: 88, final block sent", "result 1:", "back with revision 0.2.9"}},
        tHeadlessCase{"starts-in-dfu-mode", exitUpdated, {", in DFU mode", "back with revision 0.2.9"}},
        tHeadlessCase{"absent", exitNoDevice, {"no device found"}},
        tHeadlessCase{"refuses-detach", exitUpdateModeFailed, {"power-cycle"}},
        tHeadlessCase{"error-middle-block", exitDownloadFailed, {"blocks sent: 44, then the download failed",
                                                                  "result -2:"}},
        tHeadlessCase{"old-revision-after-update", exitCameBackWrong, {"result 1:", "back with revision 0.2.8"}},
        tHeadlessCase{"stays-away-after-update", exitCameBackWrong, {"did not come back"}}),
    [](const ::testing::TestParamInfo<tHeadlessCase>& info) {
        std::string name = info.param.fault;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(HeadlessRun, DeviceAlreadyCurrentOrNewerIsLeftAlone)
{
    for (const auto& [revision, code] : {std::pair{std::uint16_t(0x0029), int(exitUpdated)},
                                         std::pair{std::uint16_t(0x0100), int(exitNewerRevision)}}) {
        GP::VirtualClock clock;
        const GP::ScopedClock scopedClock(clock);
        VirtualDevice::VirtualQ4DuoProfile profile;
        profile.revision = revision;
        VirtualQ4DuoSession session({}, profile);
        MQ4DUOUpdaterUpgradeLogic logic;
        std::ostringstream out;

        const tHeadlessOutcome outcome = HeadlessUpdate(logic, out, {}).run();

        EXPECT_EQ(exitCodeOf(outcome.end), code) << out.str();
        EXPECT_EQ(session.device().completedUpdates(), 0u);
    }
}

} // namespace
} // namespace VQ::MQ4DUO::Testing
