/*
 * Checks firmware download into the virtual Q4 Duo end to end. It covers a whole update through
 * runUpdate, manifestation with and without tolerance, a device that needs a reset afterwards, and
 * busy polling. It also checks which block number the final zero-length request may carry.
 * sendBlocks sends an image in blocks and polls each one until it leaves dfuDNBUSY, leaving the
 * final request to the test. Waits run on the virtual clock, so time-outs are checked exactly.
 */
#include "DeviceOnBus.h"
#include "UpdateScript.h"

#include "VQ/VirtualDevice/Dfu.h"

#include <gmock/gmock.h>

#include <chrono>

namespace VQ::VirtualDevice::Testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Sends blocks of blockSize and waits each one out; the final request is left
// to the caller. Returns the number of the last block.
std::uint16_t sendBlocks(RawHost& host, std::span<const std::uint8_t> image, std::size_t blockSize)
{
    std::uint16_t block = 0;
    // For 3 * 4096 + 100 bytes at 4096, this sends blocks 0 to 3, the last one 100 bytes long, and
    // returns 3.
    for (std::size_t sent = 0; sent < image.size(); sent += blockSize, ++block) {
        const auto part = image.subspan(sent, std::min(blockSize, image.size() - sent));
        EXPECT_EQ(host.download(block, part), 0u) << "block " << block;
        auto status = host.getStatus();
        // While the block is busy, sleep for the poll timeout the device reports and ask again. A
        // failing request ends the wait, and the check below reports it.
        while (status.code == 0 && status.bState == Dfu::dfuDnbusy) {
            GP::clock().sleepFor(std::chrono::milliseconds(status.pollTimeout));
            status = host.getStatus();
        }
        EXPECT_EQ(status.bState, Dfu::dfuDnloadIdle) << "block " << block;
    }
    // block has already been advanced past the last block sent.
    return static_cast<std::uint16_t>(block - 1);
}

class Download : public DeviceOnBus {
protected:
    // In DFU mode from the start, blocks written at once unless told.
    void plugInDfuMode(VirtualQ4DuoFaults faults = {})
    {
        // Forces DFU mode on top of whatever faults are given, keeping the rest.
        faults.startsInDfuMode = true;
        plug(faults);
        ASSERT_TRUE(host.open());
    }
};

TEST_F(Download, WholeImageAtTransferSize4096ComesBackWithTheNewRevision)
{
    plug();
    const auto image = testImage();
    const auto outcome = runUpdate(host, image);
    EXPECT_EQ(outcome.failedAt, "");
    EXPECT_EQ(outcome.dfuModeSerial, "MQ4D-000123");
    // 357632 bytes in 4096-byte blocks make 87 full blocks and one of 1280 bytes, 88 in all.
    EXPECT_EQ(outcome.busyPolls, 88u); // every block busy once for its 10 ms
    EXPECT_EQ(outcome.productId, 0x2400);
    EXPECT_EQ(outcome.revision, 0x0029);
    EXPECT_EQ(outcome.serial, "MQ4D-000123");
    EXPECT_TRUE(device->receivedImage() == image);
    EXPECT_EQ(device->completedUpdates(), 1u);
    // The whole update must finish within 60 seconds of virtual time from the clock's epoch.
    EXPECT_LT(now() - GP::VirtualClock::epoch, 60s);
}

TEST_F(Download, TolerantDeviceManifestsAndWaitsInDfuIdleForTheReset)
{
    plugInDfuMode();
    const auto image = testImage(3 * 4096 + 100);
    const auto last = sendBlocks(host, image, 4096);
    // The final request repeats number 3 of the last data block, which the device accepts.
    ASSERT_EQ(host.download(last, {}), 0u);
    EXPECT_EQ(host.getState(), Dfu::dfuManifestSync);

    auto status = host.getStatus();
    EXPECT_EQ(status.bState, Dfu::dfuManifest);
    // Manifestation takes 1500 ms: the state is still dfuMANIFEST at 1000 ms and dfuIDLE with
    // status ok at 1500 ms.
    EXPECT_EQ(status.pollTimeout, 1500u);
    sleep(1000ms);
    EXPECT_EQ(host.getStatus().bState, Dfu::dfuManifest);
    sleep(500ms);
    status = host.getStatus();
    EXPECT_EQ(status.bStatus, Dfu::ok);
    EXPECT_EQ(status.bState, Dfu::dfuIdle);

    // The new firmware runs only after the reset.
    EXPECT_EQ(device->mode(now()), eOperatingMode::dfu);
    ASSERT_EQ(host.reset(), 0u);
    sleep(1s);
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.productId(), 0x2400);
    EXPECT_EQ(host.revision(), 0x0029);
    EXPECT_TRUE(device->receivedImage() == image);
}

TEST_F(Download, NonTolerantDeviceRestartsByItselfWhenManifestationEnds)
{
    VirtualQ4DuoFaults faults;
    faults.manifestationTolerant = false;
    plugInDfuMode(faults);
    const auto image = testImage(2 * 4096);
    const auto last = sendBlocks(host, image, 4096);
    // 2 * 4096 bytes make blocks 0 and 1, so the final request takes the next number, 2.
    ASSERT_EQ(host.download(static_cast<std::uint16_t>(last + 1), {}), 0u);
    EXPECT_EQ(host.getState(), Dfu::dfuManifestSync);

    const auto status = host.getStatus();
    EXPECT_EQ(status.bState, Dfu::dfuManifest);
    EXPECT_EQ(status.pollTimeout, 1500u);
    // A device that is not tolerant leaves the bus when manifestation ends at 1500 ms, so the next
    // GET_STATUS gets 1167. It comes back one second later and cannot be opened at 999 ms.
    EXPECT_EQ(device->nextPresenceChange(now()), now() + 1500ms);
    sleep(1499ms);
    EXPECT_EQ(host.getState(), Dfu::dfuManifest);
    sleep(1ms);
    EXPECT_EQ(host.getStatus().code, 1167u);
    sleep(999ms);
    EXPECT_FALSE(host.open());
    sleep(1ms);
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.productId(), 0x2400);
    EXPECT_EQ(host.revision(), 0x0029);
}

TEST_F(Download, DeviceThatCannotDetachWaitsForTheResetAfterManifestation)
{
    VirtualQ4DuoFaults faults;
    faults.manifestationTolerant = false;
    faults.willDetach = false;
    plugInDfuMode(faults);
    const auto last = sendBlocks(host, testImage(100), 4096);
    ASSERT_EQ(host.download(last, {}), 0u);
    host.getStatus();
    sleep(10s);
    const auto status = host.getStatus();
    // Neither tolerant nor able to detach, the device stays in dfuMANIFEST-WAIT-RESET however long
    // the host waits. Only a reset brings up revision 0x0029.
    EXPECT_EQ(status.bState, Dfu::dfuManifestWaitReset);
    EXPECT_EQ(host.abort(), 31u); // ignored while it waits
    EXPECT_EQ(host.getState(), Dfu::dfuManifestWaitReset);
    ASSERT_EQ(host.reset(), 0u);
    sleep(1s);
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.revision(), 0x0029);
}

TEST_F(Download, SlowBlockStaysBusyUntilItsPollTimeoutRunsOut)
{
    VirtualQ4DuoFaults faults;
    faults.pollTimeout = 5000ms;
    plugInDfuMode(faults);
    const std::uint8_t block[64] = {};
    ASSERT_EQ(host.download(0, block), 0u);

    std::vector<std::uint32_t> busy;
    auto status = host.getStatus();
    // Polling once per second, the reported poll timeout counts down 5000, 4000, 3000, 2000, 1000.
    // At 5 s the block is written and the state is dfuDNLOAD-IDLE.
    while (status.bState == Dfu::dfuDnbusy) {
        busy.push_back(status.pollTimeout);
        sleep(1s); // a host that polls at most a second apart
        status = host.getStatus();
    }
    EXPECT_THAT(busy, ElementsAre(5000, 4000, 3000, 2000, 1000));
    EXPECT_EQ(status.bState, Dfu::dfuDnloadIdle);
}

TEST_F(Download, FinalRequestMayRepeatTheLastBlockNumberOrTakeTheNext)
{
    struct tCase {
        const char* name;
        int offset; // from the last block's number
        std::uint32_t code;
        Dfu::eState state;
    };
    // 2 * 4096 + 10 bytes make blocks 0 to 2, so last is 2. Numbers 2 and 3 are accepted for the
    // final request; 4 and 1 stall into dfuERROR.
    const tCase cases[] = {
        {"same as the short block", 0, 0, Dfu::dfuManifestSync},
        {"next number", 1, 0, Dfu::dfuManifestSync},
        {"one skipped", 2, 31, Dfu::dfuError},
        {"one before", -1, 31, Dfu::dfuError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualQ4DuoFaults faults;
        faults.startsInDfuMode = true;
        SoloDevice solo(faults);
        ASSERT_TRUE(solo.host.open());
        const auto last = sendBlocks(solo.host, testImage(2 * 4096 + 10), 4096);
        EXPECT_EQ(solo.host.download(static_cast<std::uint16_t>(last + c.offset), {}), c.code);
        EXPECT_EQ(solo.host.getState(), c.state);
    }
}

} // namespace
} // namespace VQ::VirtualDevice::Testing
