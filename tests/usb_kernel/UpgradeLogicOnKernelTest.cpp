// The upgrade logic, unmodified, through the product's libusb bus against the
// virtual device emulated at the kernel boundary, in real time: the whole
// update, and rows of the fault matrix.
#include "EmulatedQ4Duo.h"
#include "UpgradeLogicSteps.h"

#include "VQ/MQ4DUO/FirmwareImage.h"
#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"
#include "VQ/VirtualDevice/Dfu.h"
#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace VQ::UsbKernelTesting {
namespace {

using namespace std::chrono_literals;
using MQ4DUO::MQ4DUOUpdaterUpgradeLogic;
using UmockdevDevice::UsbdevfsLog;
namespace Dfu = VirtualDevice::Dfu;

constexpr std::uint16_t kNormalId = 0x2400;
constexpr std::uint16_t kDfuId = 0x2402;
// Far above what the update takes (about 10 s), so that a stuck thread fails
// the test instead of hanging it.
constexpr auto kUpdateLimit = 120s;

std::vector<UsbdevfsLog::tTransfer> classRequests(const UsbdevfsLog& log)
{
    auto transfers = log.transfers();
    std::erase_if(transfers, [](const auto& t) { return (t.setup.requestType & 0x60) != 0x20; });
    return transfers;
}

TEST(UpgradeLogicOnKernel, UpdatesTheDeviceTo029)
{
    EmulatedQ4Duo q4;
    MQ4DUOUpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.findDevice());
    const MQ4DUO::tDeviceDetails before = MQ4DUO::readDeviceDetails(logic);
    EXPECT_EQ(before.info.productId, kNormalId);
    EXPECT_EQ(before.info.serialNumber, "MQ4D-000123");
    EXPECT_EQ(before.installedRevision, "0.2.8");
    EXPECT_EQ(before.newestRevision, "0.2.9");
    EXPECT_TRUE(before.updateNeeded);
    const std::uint8_t normalAddress = q4.attachment.address();

    ASSERT_TRUE(logic.enterUpdateMode());
    const std::uint8_t dfuAddress = q4.attachment.address();
    EXPECT_NE(dfuAddress, normalAddress) << "re-enumerated";
    EXPECT_EQ(MQ4DUO::readDeviceDetails(logic).info.productId, kDfuId);

    EXPECT_EQ(runUpdateThread(logic, kUpdateLimit), MQ4DUO::updateDownloaded);
    const auto image = MQ4DUO::firmwareImageBytes();
    EXPECT_TRUE(std::ranges::equal(q4.device->receivedImage(), image)) << "the model received our image";

    ASSERT_TRUE(searchEverySecond(logic, 30));
    const MQ4DUO::tDeviceDetails after = MQ4DUO::readDeviceDetails(logic);
    EXPECT_EQ(after.info.productId, kNormalId);
    EXPECT_EQ(after.info.serialNumber, "MQ4D-000123");
    EXPECT_EQ(after.installedRevision, "0.2.9");
    EXPECT_FALSE(after.updateNeeded);

    // Every block went to the DFU-mode enumeration, each one taken.
    std::size_t blocks = 0;
    for (const auto& t : classRequests(q4.attachment.log())) {
        if (t.setup.request != Dfu::Dnload)
            continue;
        ++blocks;
        EXPECT_EQ(t.address, dfuAddress);
        EXPECT_EQ(t.status, 0) << "block " << t.setup.value;
    }
    EXPECT_EQ(blocks, (image.size() + 4095) / 4096 + 1) << "the data blocks and the closing empty one";
}

struct tFaultRow {
    const char* fault; // of the virtual device's catalog
    bool entersUpdateMode;
    std::int32_t result; // of the update thread, when update mode was entered
    // The first class request that did not go through, as the kernel ended it.
    std::optional<std::pair<std::uint8_t, int>> firstFailure;
    // What the device is back with in normal operation; none: it stays away.
    std::optional<std::uint16_t> revisionAfter;
};

void PrintTo(const tFaultRow& row, std::ostream* out)
{
    *out << row.fault;
}

class UpgradeLogicFaults : public ::testing::TestWithParam<tFaultRow> {};

TEST_P(UpgradeLogicFaults, EndAsTheRowSays)
{
    const tFaultRow& row = GetParam();
    const auto faults = VirtualDevice::faultsNamed(row.fault);
    ASSERT_TRUE(faults) << row.fault;
    EmulatedQ4Duo q4(*faults);
    MQ4DUOUpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.findDevice());
    ASSERT_EQ(logic.enterUpdateMode(), row.entersUpdateMode);
    if (row.entersUpdateMode) {
        EXPECT_EQ(runUpdateThread(logic, kUpdateLimit), row.result);
    }

    const auto requests = classRequests(q4.attachment.log());
    const auto failed = std::find_if(requests.begin(), requests.end(), [](const auto& t) { return t.status != 0; });
    if (!row.firstFailure) {
        EXPECT_EQ(failed, requests.end());
    } else {
        ASSERT_NE(failed, requests.end());
        EXPECT_EQ(failed->setup.request, row.firstFailure->first);
        EXPECT_EQ(failed->status, row.firstFailure->second);
        if (failed->status == -ENOENT) {
            EXPECT_GE(failed->ended - failed->submitted, 450ms) << "pending until libusb's time-out discarded it";
        }
    }

    if (row.revisionAfter) {
        ASSERT_TRUE(searchEverySecond(logic, 30));
        const MQ4DUO::tDeviceDetails after = MQ4DUO::readDeviceDetails(logic);
        EXPECT_EQ(after.info.productId, kNormalId);
        EXPECT_EQ(after.info.bcdDevice, *row.revisionAfter);
    } else {
        q4.attachment.update();
        EXPECT_EQ(q4.attachment.address(), 0) << "nothing in sysfs";
        EXPECT_FALSE(logic.findDevice());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, UpgradeLogicFaults,
    ::testing::Values(
        tFaultRow{"refuses-detach", false, 0, std::pair{Dfu::Detach, -EPIPE}, 0x0028},
        tFaultRow{"stays-away-after-detach", false, 0, std::nullopt, std::nullopt},
        // Detached by a USB reset, which re-enumerates it in DFU mode.
        tFaultRow{"wont-detach-itself", true, MQ4DUO::updateDownloaded, std::nullopt, 0x0029},
        tFaultRow{"stall-middle-block", true, MQ4DUO::updateDownloadFailed, std::pair{Dfu::Dnload, -EPIPE}, 0x0028},
        tFaultRow{"no-response-middle-block", true, MQ4DUO::updateDownloadFailed, std::pair{Dfu::Dnload, -ENOENT},
                  0x0028},
        tFaultRow{"disconnect-mid-download", true, MQ4DUO::updateDownloadFailed,
                  std::pair{Dfu::Dnload, -ESHUTDOWN}, std::nullopt},
        // Not manifestation tolerant, it waits for our USB reset, then comes back with the image.
        tFaultRow{"waits-for-reset-after-manifestation", true, MQ4DUO::updateDownloaded, std::nullopt, 0x0029},
        // Found in DFU mode after an interrupted update: cleared, then downloaded.
        tFaultRow{"left-in-dfu-error", true, MQ4DUO::updateDownloaded, std::nullopt, 0x0029}),
    [](const ::testing::TestParamInfo<tFaultRow>& info) {
        std::string name = info.param.fault;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The cable pulled mid-download and plugged in again: the device comes back
// in DFU mode with its old firmware gone, and a new update from the start
// brings it to 0.2.9.
TEST(UpgradeLogicOnKernel, ADevicePulledMidDownloadIsUpdatedOncePluggedInAgain)
{
    EmulatedQ4Duo q4(*VirtualDevice::faultsNamed("pulled-mid-download"));
    {
        MQ4DUOUpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.findDevice());
        ASSERT_TRUE(logic.enterUpdateMode());
        EXPECT_EQ(runUpdateThread(logic, kUpdateLimit), MQ4DUO::updateDownloadFailed);
    }
    q4.device->setFaults({});
    q4.device->plugIn(GP::clock().now());
    q4.attachment.update();

    MQ4DUOUpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.findDevice());
    EXPECT_EQ(MQ4DUO::readDeviceDetails(logic).info.productId, kDfuId) << "only DFU mode is left to it";
    ASSERT_TRUE(logic.enterUpdateMode());
    EXPECT_EQ(runUpdateThread(logic, kUpdateLimit), MQ4DUO::updateDownloaded);
    ASSERT_TRUE(searchEverySecond(logic, 30));
    EXPECT_EQ(MQ4DUO::readDeviceDetails(logic).installedRevision, "0.2.9");
    EXPECT_TRUE(std::ranges::equal(q4.device->receivedImage(), MQ4DUO::firmwareImageBytes()));
}

} // namespace
} // namespace VQ::UsbKernelTesting
