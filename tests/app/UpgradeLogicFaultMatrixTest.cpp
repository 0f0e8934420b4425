// What each fault of the device leads to for the user: the whole update as
// the wizard drives it, against the virtual Q4 Duo, once per fault; then the
// way out the user is told to take, which must always end with the device
// at revision 0.2.9.
#include "UpgradeLogicTestSupport.h"

#include "VQ/MQ4DUO/FirmwareImage.h"

#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace VQ::MQ4DUO::Testing {
namespace {

// Where the wizard ends up, and the error number its failure message shows.
enum class eWizardEnd { connectDevice, upToDate, updateModeFailed, failed, succeeded, stopped };

struct tFlowEnd {
    eWizardEnd end = eWizardEnd::connectDevice;
    std::int32_t error = 0;

    friend bool operator==(const tFlowEnd&, const tFlowEnd&) = default;
};

std::ostream& operator<<(std::ostream& out, const tFlowEnd& flowEnd)
{
    static const char* const names[] = {"ConnectDevice", "UpToDate", "UpdateModeFailed", "Failed", "Succeeded",
                                        "kStopped"};
    return out << names[int(flowEnd.end)] << " (error " << flowEnd.error << ")";
}

// What the user does while the image goes down.
enum class eMidDownload {
    nothing,
    closeWindow,    // and confirms: the update thread is asked to stop at its final sleep
    stopUpdater,    // the command-line updater's Ctrl-C: the download ends between blocks
};

struct tFaultCase {
    std::string name;  // a fault of the virtual device's catalog, or the user's action
    tFlowEnd expected;
    bool detachSent = true;
    eMidDownload midDownload = eMidDownload::nothing;
    eDeviceProblem problem = eDeviceProblem::none;  // what the user is told besides
};

std::ostream& operator<<(std::ostream& out, const tFaultCase& c)
{
    return out << c.name;
}

constexpr tFlowEnd kNoDevice{eWizardEnd::connectDevice, 0};
constexpr tFlowEnd kSwitchFailed{eWizardEnd::updateModeFailed, 0};
constexpr tFlowEnd kDownloadFailed{eWizardEnd::failed, updateDownloadFailed};
constexpr tFlowEnd kCameBackWrong{eWizardEnd::failed, updateDownloaded};
constexpr tFlowEnd kSucceeded{eWizardEnd::succeeded, 0};
constexpr tFlowEnd kStopped{eWizardEnd::stopped, updateRunning};
constexpr tFlowEnd kStoppedBetweenBlocks{eWizardEnd::stopped, updateStopped};

class UpgradeLogicFaultMatrix : public ::testing::TestWithParam<tFaultCase> {
protected:
    UpgradeLogicFaultMatrix()
        : bench(faultsOf(GetParam()))
    {
    }

    static VirtualQ4DuoFaults faultsOf(const tFaultCase& c)
    {
        if (c.midDownload != eMidDownload::nothing)
            return {};
        const auto faults = VirtualDevice::faultsNamed(c.name);
        EXPECT_TRUE(faults.has_value()) << "no fault named " << c.name;
        return faults.value_or(VirtualQ4DuoFaults{});
    }

    // Onward from the wizard's first search, as far as the device lets it.
    tFlowEnd runUpdateAsTheWizardDoes(eMidDownload midDownload)
    {
        if (!logic.findDevice())
            return kNoDevice;
        const tDeviceDetails details = readDeviceDetails(logic);
        EXPECT_EQ(details.installedRevision, "0.2.8");
        if (!details.updateNeeded)
            return {eWizardEnd::upToDate, 0};
        if (!logic.enterUpdateMode())
            return kSwitchFailed;
        return startAndFollowUpdate(midDownload);
    }

    tFlowEnd startAndFollowUpdate(eMidDownload midDownload = eMidDownload::nothing)
    {
        if (midDownload != eMidDownload::nothing)
            bench.attachment->holdAtBlock(kMiddleBlock);
        if (!logic.startUpdate(result))
            return {eWizardEnd::failed, result.load()};
        if (midDownload == eMidDownload::closeWindow)
            return stopMidDownload();
        if (midDownload == eMidDownload::stopUpdater)
            return stopBetweenBlocks();

        const std::int32_t outcome = pollUpdateResult(logic, result, bench);
        resultSeenAt = bench.clock.now();
        lastRequestBeforeResultAt = lastRequestAt();
        if (outcome != updateDownloaded)
            return {eWizardEnd::failed, outcome};
        const auto restarted = awaitRestartedDevice(logic, bench.clock);
        if (restarted && restarted->installedRevision == restarted->newestRevision)
            return kSucceeded;
        return kCameBackWrong;
    }

    // The user closes the window and confirms while the image goes down.
    tFlowEnd stopMidDownload()
    {
        if (!bench.attachment->waitUntilHeld())
            return {eWizardEnd::failed, result.load()};
        logic.stopUpdateThread();
        bool running = true;
        for (int wait = 0; running && wait < 40; ++wait)
            running = logic.isUpdateRunning();
        EXPECT_FALSE(running) << "the update thread did not end at its final sleep";
        return {eWizardEnd::stopped, result.load()};
    }

    // Asked to stop while a block is on its way: that block is finished, the
    // next one is not sent.
    tFlowEnd stopBetweenBlocks()
    {
        if (!bench.attachment->waitUntilHeld())
            return {eWizardEnd::failed, result.load()};
        logic.requestStop();
        bench.attachment->release();
        const std::int32_t outcome = pollUpdateResult(logic, result, bench);
        return {outcome == updateStopped ? eWizardEnd::stopped : eWizardEnd::failed, outcome};
    }

    GP::Clock::time_point lastRequestAt() const
    {
        const auto log = bench.requests();
        return log.empty() ? GP::Clock::time_point{} : log.back().at;
    }

    VirtualQ4DuoBench bench;
    MQ4DUOUpdaterUpgradeLogic logic;
    tUpdateResultSlot result{-100};
    GP::Clock::time_point resultSeenAt{};
    // The host's last request before the final sleep: leaving DFU mode.
    GP::Clock::time_point lastRequestBeforeResultAt{};
};

TEST_P(UpgradeLogicFaultMatrix, EndsWhereTheUserIsToldWhatToDoAndTheWayOutUpdatesTheDevice)
{
    const tFaultCase& c = GetParam();

    const tFlowEnd flowEnd = runUpdateAsTheWizardDoes(c.midDownload);
    EXPECT_EQ(flowEnd, c.expected);
    EXPECT_EQ(bench.sent(Dfu::requestTypeOut, Dfu::detach), c.detachSent);
    EXPECT_EQ(logic.lastProblem().kind, c.problem);
    if (c.expected == kDownloadFailed) {
        EXPECT_TRUE(bench.sent(Dfu::requestTypeOut, Dfu::abort)) << "a failed download is aborted";
        EXPECT_TRUE(bench.sentReset()) << "and the device is told to leave DFU mode";
    }
    if (flowEnd.end == eWizardEnd::failed && flowEnd.error != updateNotInDfuMode) {
        EXPECT_GE(resultSeenAt - lastRequestBeforeResultAt, 5s) << "the result comes only after the final sleep";
    }
    if (c.midDownload == eMidDownload::closeWindow) {
        EXPECT_EQ(bench.device->completedUpdates(), 1u) << "stopping does not cut a download short";
        EXPECT_EQ(bench.device->firmwareRevision(), 0x0029);
    }
    if (c.midDownload == eMidDownload::stopUpdater) {
        EXPECT_EQ(bench.device->receivedImage().size(), (kMiddleBlock + 1) * 4096u) << "the held block, no more";
        EXPECT_EQ(bench.device->dfuState(bench.clock.now()), VirtualDevice::Dfu::dfuIdle)
            << "the device rests in DFU mode";
        EXPECT_FALSE(bench.sentReset());
    }
    if (c.expected == kSucceeded)
        return;

    // The fault is gone, and the user does what the message says: power-cycle
    // the device and try again. After a failed update that means starting
    // the program anew, which begins as RETRY's second way does.
    bench.device->setFaults({});
    bench.powerCycle();
    bench.bus.clearRequestLog();
    if (flowEnd.end == eWizardEnd::connectDevice) {
        ASSERT_TRUE(logic.findDevice()) << "RESCAN";
        ASSERT_TRUE(logic.enterUpdateMode());
    } else {
        ASSERT_TRUE(logic.reenterUpdateMode() || (logic.findDevice() && logic.enterUpdateMode())) << "RETRY";
    }
    ASSERT_EQ(startAndFollowUpdate(), kSucceeded);
    EXPECT_EQ(bench.device->firmwareRevision(), 0x0029);
    const auto received = bench.device->receivedImage();
    EXPECT_TRUE(std::equal(received.begin(), received.end(), firmwareImageBytes().begin(),
                           firmwareImageBytes().end()))
        << "the device holds the whole image, " << received.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    EveryFault, UpgradeLogicFaultMatrix,
    ::testing::Values(
        tFaultCase{"none", kSucceeded},
        tFaultCase{"absent", kNoDevice, false},
        tFaultCase{"starts-in-dfu-mode", kSucceeded, false},
        tFaultCase{"refuses-detach", kSwitchFailed},
        tFaultCase{"stays-away-after-detach", kSwitchFailed},
        tFaultCase{"other-serial-in-dfu-mode", kSwitchFailed},
        tFaultCase{"wont-detach-itself", kSucceeded},
        // The run-time descriptor tells: such a device is not stranded in DFU mode.
        tFaultCase{"transfer-size-0", kSwitchFailed, false, {}, eDeviceProblem::unusableTransferSize},
        tFaultCase{"transfer-size-8191", kSucceeded},
        tFaultCase{"transfer-size-8192", kSwitchFailed, false, {}, eDeviceProblem::unusableTransferSize},
        tFaultCase{"error-first-block", kDownloadFailed},
        tFaultCase{"error-middle-block", kDownloadFailed},
        tFaultCase{"error-last-block", kDownloadFailed},
        tFaultCase{"stall-first-block", kDownloadFailed},
        tFaultCase{"stall-middle-block", kDownloadFailed},
        tFaultCase{"stall-last-block", kDownloadFailed},
        tFaultCase{"no-response-middle-block", kDownloadFailed},
        tFaultCase{"disconnect-mid-download", kDownloadFailed},
        tFaultCase{"manifestation-error", kDownloadFailed},
        tFaultCase{"not-manifestation-tolerant", kSucceeded},
        tFaultCase{"waits-for-reset-after-manifestation", kSucceeded},
        tFaultCase{"pulled-mid-download", kDownloadFailed},
        tFaultCase{"left-in-dfu-error", kSucceeded, false},
        tFaultCase{"no-permission", kNoDevice, false, {}, eDeviceProblem::noPermission},
        tFaultCase{"held-by-another-program", kNoDevice, false, {}, eDeviceProblem::heldByAnotherProgram},
        tFaultCase{"slow-poll", kSucceeded},
        tFaultCase{"old-revision-after-update", kCameBackWrong},
        tFaultCase{"other-serial-after-update", kSucceeded},
        tFaultCase{"stays-away-after-update", kCameBackWrong},
        tFaultCase{"stop-during-download", kStopped, true, eMidDownload::closeWindow},
        tFaultCase{"stop-between-blocks", kStoppedBetweenBlocks, true, eMidDownload::stopUpdater}),
    [](const ::testing::TestParamInfo<tFaultCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
} // namespace VQ::MQ4DUO::Testing
