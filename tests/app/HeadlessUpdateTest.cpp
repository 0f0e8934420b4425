// The headless updater: its command line, and the whole update it drives
// against the virtual device, with what it prints and the exit code a
// script relies on.
#include "UpgradeLogicTestSupport.h"

#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"
#include "VQ/MQ4DUO/CLI/HeadlessOptions.h"
#include "VQ/MQ4DUO/CLI/HeadlessUpdate.h"
#include "VQ/MQ4DUO/CLI/VirtualQ4DuoSession.h"
#include "VQ/MQ4DUO/FirmwareImage.h"

#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <ostream>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::MQ4DUO::Testing {
namespace {

using namespace CLI;

// One command line for parseHeadlessOptions, whether it is accepted, and for an accepted one the
// values expected. Unset fields hold the defaults: not virtual, fault 'none', 300 reconnect
// searches, no serial and not all.
struct tCommandLineCase {
    std::vector<std::string_view> args;
    bool understood;
    bool virtualDevice = false;
    std::string fault = "none";
    int reconnectSearches = 300;
    std::string serial = {};
    bool all = false;
};

// Test names show the command line instead of the record's bytes.
void PrintTo(const tCommandLineCase& c, std::ostream* out)
{
    // Joins the arguments with single spaces.
    for (std::size_t i = 0; i < c.args.size(); ++i)
        *out << (i == 0 ? "" : " ") << c.args[i];
}

class HeadlessCommandLine : public ::testing::TestWithParam<tCommandLineCase> {};

// A refused command line must leave a non-empty error. An accepted one is checked field by field.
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
    EXPECT_EQ(options->serial, c.serial);
    EXPECT_EQ(options->all, c.all);
}

// The refusals include a fault with no name, an unknown fault, '--fault none' without --virtual,
// zero or non-numeric searches, a missing or empty serial, --serial with --all, --list with
// --check, --virtual-devices without --virtual, and 9 virtual devices.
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
                      tCommandLineCase{{"--reconnect-searches"}, false}, tCommandLineCase{{"--bogus"}, false},
                      tCommandLineCase{{"--serial", "MQ4D-000124", "--yes"}, true, false, "none", 300, "MQ4D-000124"},
                      tCommandLineCase{{"--all", "--json"}, true, false, "none", 300, "", true},
                      tCommandLineCase{{"--serial"}, false}, tCommandLineCase{{"--serial", ""}, false},
                      tCommandLineCase{{"--serial", "A", "--all"}, false},
                      tCommandLineCase{{"--list", "--check"}, false},
                      tCommandLineCase{{"--virtual-devices", "2"}, false},
                      tCommandLineCase{{"--virtual", "--virtual-devices", "9"}, false}));

// Usage must mention each listed option, each fault in the virtual-device catalogue and each exit
// code's meaning, so adding any of these without documenting it fails here.
TEST(HeadlessCommandLine, UsageListsEveryFaultAndEveryExitCode)
{
    const std::string usage = headlessUsage("mq4duo-cli");
    for (const char* option : {"--list", "--check", "--serial", "--all", "--yes", "--json", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    for (const auto& fault : VirtualDevice::namedFaults())
        EXPECT_NE(usage.find(fault.name), std::string::npos) << fault.name;
    for (const auto& [code, meaning] : exitCodeMeanings())
        EXPECT_NE(usage.find(meaning), std::string::npos) << code;
}

// A fault name from the catalogue, the exit code the run must end with, and texts its output must
// contain.
struct tHeadlessCase {
    std::string fault;
    int exitCode;
    std::vector<std::string> printed;
};

// Streams a case as its fault name in gtest messages.
std::ostream& operator<<(std::ostream& out, const tHeadlessCase& c)
{
    return out << c.fault;
}

class HeadlessRun : public ::testing::TestWithParam<tHeadlessCase> {};

// Applies one named fault to a single virtual device, runs a whole headless update, and maps the
// way it ended to an exit code through exitCodeOf.
TEST_P(HeadlessRun, EndsWithTheExitCodeOfItsOutcomeAndSaysWhatHappened)
{
    const tHeadlessCase& c = GetParam();
    GP::VirtualClock clock;
    const GP::ScopedClock scopedClock(clock);
    VirtualQ4DuoSession session(VirtualDevice::faultsNamed(c.fault).value());
    // LockstepClock receives the sum of the control transfers and bus resets the session has seen,
    // a count that rises as the updater talks to the device.
    LockstepClock pacer(clock, [&session] {
        return session.bus().controlTransferCount() + session.bus().resetCount();
    });
    MQ4DUOUpdaterUpgradeLogic logic;
    std::ostringstream out;
    tHeadlessSetup setup;
    // A small search count keeps cases whose device never returns, such as
    // stays-away-after-update, short.
    setup.reconnectSearches = 10;
    setup.watch = &session;
    setup.ownClock = &pacer;

    // run drives the whole update, writes what it prints to out, and returns how it ended.
    const tHeadlessOutcome outcome = HeadlessUpdate(logic, out, setup).run();

    EXPECT_EQ(exitCodeOf(outcome.end), c.exitCode) << out.str();
    for (const std::string& text : c.printed)
        EXPECT_NE(out.str().find(text), std::string::npos) << "missing \"" << text << "\" in\n" << out.str();
}

// The fault-free run sends 88 blocks, and error-middle-block fails after 44 of them. The
// left-in-dfu-error and waits-for-reset-after-manifestation faults must still end as updated.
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
        tHeadlessCase{"stays-away-after-update", exitCameBackWrong, {"did not come back"}},
        tHeadlessCase{"waits-for-reset-after-manifestation", exitUpdated, {"back with revision 0.2.9"}},
        tHeadlessCase{"left-in-dfu-error", exitUpdated, {", in DFU mode", "back with revision 0.2.9"}},
        tHeadlessCase{"pulled-mid-download", exitDownloadFailed, {"result -2:"}},
        tHeadlessCase{"no-permission", exitNoPermission, {"connected at USB 1-4", "may not open it", "udev rule"}},
        tHeadlessCase{"held-by-another-program", exitDeviceBusy, {"in use by another program"}},
        tHeadlessCase{"transfer-size-0", exitUnusableTransferSize,
                      {"transfer size of 0 bytes", "left in normal operation"}}),
    [](const ::testing::TestParamInfo<tHeadlessCase>& info) {
        // Test names are the fault names with '-' turned into '_', because gtest names may hold
        // only letters, digits and underscores.
        std::string name = info.param.fault;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The user pulls the cable mid-download and plugs it in again: the device
// comes back in DFU mode with its firmware gone, and the next run updates it.
TEST(HeadlessRun, ADevicePulledMidDownloadIsUpdatedByTheNextRun)
{
    GP::VirtualClock clock;
    const GP::ScopedClock scopedClock(clock);
    VirtualQ4DuoSession session(VirtualDevice::faultsNamed("pulled-mid-download").value());
    tHeadlessSetup setup;
    setup.reconnectSearches = 10;
    {
        MQ4DUOUpdaterUpgradeLogic logic;
        std::ostringstream out;
        // The first run loses the device mid-download. It is scoped so that its logic and output
        // are gone before the second run.
        EXPECT_EQ(exitCodeOf(HeadlessUpdate(logic, out, setup).run().end), exitDownloadFailed) << out.str();
    }
    // With the faults cleared and the device plugged in again, the second run finds it already in
    // DFU mode and ends with 0x0029 installed.
    session.device().setFaults({});
    session.device().plugIn(clock.now());

    MQ4DUOUpdaterUpgradeLogic logic;
    std::ostringstream out;
    EXPECT_EQ(exitCodeOf(HeadlessUpdate(logic, out, setup).run().end), exitUpdated) << out.str();
    EXPECT_NE(out.str().find(", in DFU mode"), std::string::npos) << out.str();
    EXPECT_EQ(session.device().firmwareRevision(), 0x0029);
}

// A signal arrives while block 10 is on its way: that block is finished, no
// other is sent, and the device rests idle in DFU mode for the next run.
TEST(HeadlessRun, AStopMidDownloadLeavesTheDeviceIdleInDfuModeAndTheNextRunUpdatesIt)
{
    // The bench supplies its own clock, bus, device and attachment, and is used here in place of a
    // session.
    VirtualQ4DuoBench bench;
    LockstepClock pacer(bench.clock, [&bench] { return bench.bus.controlTransferCount() + bench.bus.resetCount(); });
    std::atomic<bool> stop{false};
    tHeadlessSetup setup;
    setup.reconnectSearches = 10;
    setup.ownClock = &pacer;
    setup.stop = &stop;
    // The attachment holds at block 10, and the thread sets stop only after that hold, so the stop
    // arrives while that block is in flight.
    bench.attachment->holdAtBlock(10);
    std::thread signal([&] {
        // If the hold never comes, the thread returns without setting stop.
        if (!bench.attachment->waitUntilHeld())
            return;
        stop = true;
        // The driver looks at the flag on each of its 40 ms ticks, which
        // pass quickly while the device holds the block.
        std::this_thread::sleep_for(200ms);
        bench.attachment->release();
    });
    {
        MQ4DUOUpdaterUpgradeLogic logic;
        std::ostringstream out;
        const tHeadlessOutcome outcome = HeadlessUpdate(logic, out, setup).run();
        // The thread is joined before the checks, so it never outlives bench or stop.
        signal.join();
        EXPECT_EQ(exitCodeOf(outcome.end), exitStopped) << out.str();
        // Besides the exit code, the outcome reports updateStopped as its result.
        EXPECT_EQ(outcome.result, updateStopped);
        EXPECT_NE(out.str().find("rests in DFU mode, idle"), std::string::npos) << out.str();
    }
    EXPECT_EQ(bench.device->mode(bench.clock.now()), VirtualDevice::eOperatingMode::dfu);
    EXPECT_EQ(bench.device->dfuState(bench.clock.now()), VirtualDevice::Dfu::dfuIdle);
    // Blocks 0 to 10 arrived, 11 blocks of 4096 bytes, so block 10 was finished and no later block
    // was sent.
    EXPECT_EQ(bench.device->receivedImage().size(), 11 * 4096u) << "the held block, no more";

    // Cleared so that the second run, on the same device left idle in DFU mode, is not stopped at
    // once.
    stop = false;
    MQ4DUOUpdaterUpgradeLogic logic;
    std::ostringstream out;
    EXPECT_EQ(exitCodeOf(HeadlessUpdate(logic, out, setup).run().end), exitUpdated) << out.str();
    EXPECT_EQ(bench.device->firmwareRevision(), 0x0029);
}

TEST(HeadlessRun, AStopBeforeTheDownloadSendsNothing)
{
    GP::VirtualClock clock;
    const GP::ScopedClock scopedClock(clock);
    VirtualQ4DuoSession session;
    // stop is already set when run starts. The device must therefore stay in normal mode and the
    // bus must see no reset.
    std::atomic<bool> stop{true};
    tHeadlessSetup setup;
    setup.stop = &stop;
    MQ4DUOUpdaterUpgradeLogic logic;
    std::ostringstream out;
    EXPECT_EQ(exitCodeOf(HeadlessUpdate(logic, out, setup).run().end), exitStopped) << out.str();
    EXPECT_EQ(session.device().mode(clock.now()), VirtualDevice::eOperatingMode::normal);
    EXPECT_EQ(session.bus().resetCount(), 0u);
}

struct tLeftAloneCase {
    std::uint16_t revision;
    bool checkOnly;
    int exitCode;
};

// Only an update that runs sends anything: a check, a current or newer
// device, and a "no" to the question leave the device as it was.
TEST(HeadlessRun, ChecksAndDevicesThatNeedNothingAreLeftAlone)
{
    // Each case is revision, check-only and expected code. 0x0028 reports an available update,
    // 0x0029 counts as updated and 0x0100 as newer. No case may complete an update or reset the
    // bus.
    for (const auto& c : {tLeftAloneCase{0x0028, true, exitUpdateAvailable}, tLeftAloneCase{0x0029, true, exitUpdated},
                          tLeftAloneCase{0x0100, true, exitNewerRevision}, tLeftAloneCase{0x0029, false, exitUpdated},
                          tLeftAloneCase{0x0100, false, exitNewerRevision}}) {
        // Each case gets a fresh clock, session and logic, so no state carries over between cases.
        GP::VirtualClock clock;
        const GP::ScopedClock scopedClock(clock);
        VirtualDevice::VirtualQ4DuoProfile profile;
        profile.revision = c.revision;
        VirtualQ4DuoSession session({}, profile);
        MQ4DUOUpdaterUpgradeLogic logic;
        std::ostringstream out;
        tHeadlessSetup setup;
        setup.checkOnly = c.checkOnly;

        const tHeadlessOutcome outcome = HeadlessUpdate(logic, out, setup).run();

        EXPECT_EQ(exitCodeOf(outcome.end), c.exitCode) << out.str();
        EXPECT_EQ(session.device().completedUpdates(), 0u);
        EXPECT_EQ(session.bus().resetCount(), 0u);
    }
}

TEST(HeadlessRun, TheQuestionDecidesAndNoSendsNothing)
{
    for (const bool yes : {false, true}) {
        GP::VirtualClock clock;
        const GP::ScopedClock scopedClock(clock);
        VirtualQ4DuoSession session;
        MQ4DUOUpdaterUpgradeLogic logic;
        std::ostringstream out;
        tHeadlessSetup setup;
        setup.reconnectSearches = 10;
        std::string asked;
        // The recorded string shows that confirm received the device's serial and installed
        // revision.
        setup.confirm = [&](const tDeviceDetails& device) {
            asked = device.info.serialNumber + " " + device.installedRevision;
            return yes;
        };

        const tHeadlessOutcome outcome = HeadlessUpdate(logic, out, setup).run();

        EXPECT_EQ(asked, "MQ4D-000123 0.2.8");
        // 'No' ends as update available with nothing completed, and 'yes' completes exactly one
        // update.
        EXPECT_EQ(exitCodeOf(outcome.end), yes ? exitUpdated : exitUpdateAvailable) << out.str();
        EXPECT_EQ(session.device().completedUpdates(), yes ? 1u : 0u);
    }
}

// Two devices on one bus: the serial picks one, before and after the
// restart, and the other is never touched.
TEST(HeadlessRun, TheSerialPicksOneOfSeveralDevices)
{
    GP::VirtualClock clock;
    const GP::ScopedClock scopedClock(clock);
    std::vector<std::shared_ptr<VirtualDevice::VirtualQ4Duo>> devices;
    for (const char* serial : {"MQ4D-000123", "MQ4D-000124"}) {
        VirtualDevice::VirtualQ4DuoProfile profile;
        profile.serialNumber = serial;
        // The two devices differ only in serial, and both get an empty fault set.
        devices.push_back(std::make_shared<VirtualDevice::VirtualQ4Duo>(profile, VirtualDevice::VirtualQ4DuoFaults{}));
    }
    VirtualQ4DuoSession session(devices);
    tHeadlessSetup setup;
    setup.reconnectSearches = 10;
    setup.serial = "MQ4D-000124";
    {
        MQ4DUOUpdaterUpgradeLogic logic;
        std::ostringstream out;
        EXPECT_EQ(exitCodeOf(HeadlessUpdate(logic, out, setup).run().end), exitUpdated) << out.str();
        // The serial must match again after the device restarts, as the 'back with revision' line
        // shows.
        EXPECT_NE(out.str().find("back with revision 0.2.9, serial MQ4D-000124"), std::string::npos) << out.str();
    }
    // The other device keeps its revision and has no completed update.
    EXPECT_EQ(devices[0]->completedUpdates(), 0u);
    EXPECT_EQ(devices[0]->firmwareRevision(), 0x0028);
    EXPECT_EQ(devices[1]->firmwareRevision(), 0x0029);

    // A serial that matches no device ends with exitNoDevice instead of updating the other device.
    setup.serial = "MQ4D-999999";
    MQ4DUOUpdaterUpgradeLogic logic;
    std::ostringstream out;
    EXPECT_EQ(exitCodeOf(HeadlessUpdate(logic, out, setup).run().end), exitNoDevice) << out.str();
}

} // namespace
} // namespace VQ::MQ4DUO::Testing
