/*
 * Runs whole updates against the virtual device with each named fault switched on, and checks what
 * a careful host observes against a table that has one row per fault. runUpdate drives the update
 * over a RawHost, and the device records which image bytes it took. The tests after the table each
 * pin down one effect: the serial reported in DFU mode, a request that runs into the host's
 * timeout, a device that leaves the bus mid-download until it is plugged in again, and a retry
 * that succeeds once the fault is cleared.
 */
#include "DeviceOnBus.h"
#include "UpdateScript.h"

#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <algorithm>
#include <string_view>

namespace VQ::VirtualDevice::Testing {
namespace {

class Faults : public DeviceOnBus {};

// One expected outcome. fault matches a catalog entry's name, and the other fields are compared
// with tUpdateOutcome and with the device's received image; serial is checked only when non-null
// and busyPolls only when it is not -1.
struct tCase {
    std::string_view fault;
    std::string failedAt;
    std::uint32_t code;      // of the failing request
    std::uint8_t bStatus;    // reported with dfuERROR
    std::size_t received;    // image bytes the device took
    std::uint16_t revision;  // after the update; 0: the device did not come back
    const char* serial;      // after the update
    int busyPolls;           // -1: not looked at
};

// Matches the 4096-byte cap runUpdate puts on blocks, so the 357,632-byte image goes as blocks 0
// to 87. A plain run expects 88 busy polls, one per block.
constexpr std::size_t kBlockBytes = 4096;

// What a careful host sees with each switch of the device, over a whole
// update of the 357,632-byte image.
const tCase cases[] = {
    {"none", "", 0, 0, kImageSize, 0x0029, "MQ4D-000123", 88},
    {"absent", "no device", 0, 0, 0, 0, nullptr, -1},
    {"starts-in-dfu-mode", "", 0, 0, kImageSize, 0x0029, "MQ4D-000123", 88},
    {"refuses-detach", "detach", 31, 0, 0, 0x0028, "MQ4D-000123", -1},
    {"wont-detach-itself", "dfu mode", 0, 0, 0, 0, nullptr, -1},
    {"stays-away-after-detach", "dfu mode", 0, 0, 0, 0, nullptr, -1},
    {"other-serial-in-dfu-mode", "", 0, 0, kImageSize, 0x0029, "MQ4D-000123", 88},
    {"stays-away-after-update", "", 0, 0, kImageSize, 0, nullptr, 88},
    {"other-serial-after-update", "", 0, 0, kImageSize, 0x0029, "MQ4D-999999", 88},
    {"old-revision-after-update", "", 0, 0, kImageSize, 0x0028, "MQ4D-000123", 88},
    {"stall-first-block", "block 0", 31, 0, 0, 0x0028, "MQ4D-000123", 0},
    {"stall-middle-block", "block 43", 31, 0, 43 * kBlockBytes, 0x0028, "MQ4D-000123", 43},
    {"stall-last-block", "block 87", 31, 0, 87 * kBlockBytes, 0x0028, "MQ4D-000123", 87},
    {"no-response-middle-block", "block 43", 258, 0, 43 * kBlockBytes, 0x0028, "MQ4D-000123", 43},
    {"error-first-block", "block 0", 0, Dfu::errWrite, kBlockBytes, 0x0028, "MQ4D-000123", 1},
    {"error-middle-block", "block 43", 0, Dfu::errWrite, 44 * kBlockBytes, 0x0028, "MQ4D-000123", 44},
    {"error-last-block", "block 87", 0, Dfu::errWrite, kImageSize, 0x0028, "MQ4D-000123", 88},
    {"disconnect-mid-download", "block 43", 1167, 0, 43 * kBlockBytes, 0, nullptr, 43},
    {"manifestation-error", "manifestation", 0, Dfu::errVerify, kImageSize, 0x0028, "MQ4D-000123", 88},
    {"not-manifestation-tolerant", "", 0, 0, kImageSize, 0x0029, "MQ4D-000123", 88},
    {"transfer-size-0", "transfer size", 0, 0, 0, 0x0028, "MQ4D-000123", -1},
    {"transfer-size-8191", "", 0, 0, kImageSize, 0x0029, "MQ4D-000123", 88},
    {"transfer-size-8192", "", 0, 0, kImageSize, 0x0029, "MQ4D-000123", 88},
    {"slow-poll", "", 0, 0, kImageSize, 0x0029, "MQ4D-000123", 88 * 5},
    // Never reset, it stays in DFU mode: a host that waits for a restart waits in vain.
    {"waits-for-reset-after-manifestation", "", 0, 0, kImageSize, 0, nullptr, 88},
    {"pulled-mid-download", "block 43", 1167, 0, 43 * kBlockBytes, 0, nullptr, 43},
    // A download into dfuERROR stalls; the reset brings it back in DFU mode, not in normal operation.
    {"left-in-dfu-error", "block 0", 31, 0, 0, 0, nullptr, 0},
    {"no-permission", "no device", 0, 0, 0, 0, nullptr, -1},
    {"held-by-another-program", "no device", 0, 0, 0, 0, nullptr, -1},
};

// Each catalog entry must have a row in cases, so adding a fault without adding its expected
// effect fails here.
TEST_F(Faults, EveryNamedFaultHasItsObservableEffect)
{
    const auto image = testImage();
    for (const auto& named : namedFaults()) {
        SCOPED_TRACE(std::string(named.name));
        // The row is found by name, so the order of cases and the order of namedFaults need not
        // agree.
        const auto c = std::find_if(std::begin(cases), std::end(cases),
                                    [&](const tCase& row) { return row.fault == named.name; });
        // ASSERT so that a missing row stops before c is dereferenced at the end iterator.
        ASSERT_NE(c, std::end(cases)) << "no case for this fault";

        // A SoloDevice built per iteration gives each fault its own device and host.
        SoloDevice solo(named.faults);
        const auto outcome = runUpdate(solo.host, image);
        EXPECT_EQ(outcome.failedAt, c->failedAt);
        EXPECT_EQ(outcome.code, c->code);
        EXPECT_EQ(outcome.bStatus, c->bStatus);
        const auto received = solo.device->receivedImage();
        // Example: error-middle-block expects 44 blocks (0 to 43), because block 43 arrived before
        // dfuERROR was reported, while stall-middle-block expects 43 blocks, 176,128 bytes.
        EXPECT_EQ(received.size(), c->received);
        // Whatever the device took must be a prefix of the image, byte for byte.
        EXPECT_TRUE(std::equal(received.begin(), received.end(), image.begin()));
        EXPECT_EQ(outcome.revision, c->revision);
        // The normal-mode product ID is expected exactly when a revision came back, and 0 when the
        // device did not return.
        EXPECT_EQ(outcome.productId, c->revision ? 0x2400 : 0);
        if (c->serial) {
            EXPECT_EQ(outcome.serial, c->serial);
        }
        if (c->busyPolls >= 0) {
            EXPECT_EQ(outcome.busyPolls, static_cast<unsigned>(c->busyPolls));
        }
    }
}

TEST_F(Faults, OtherSerialInDfuModeIsWhatTheDfuModeDeviceReports)
{
    plug(*faultsNamed("other-serial-in-dfu-mode"));
    // A one-block image is enough, since only the two serials matter here.
    const auto outcome = runUpdate(host, testImage(4096));
    EXPECT_EQ(outcome.dfuModeSerial, "MQ4D-999999");
    EXPECT_EQ(outcome.serial, "MQ4D-000123");
}

TEST_F(Faults, RequestThatNeverCompletesTakesTheHostsTimeout)
{
    VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    faults.noResponseAtBlock = 1;
    plug(faults);
    ASSERT_TRUE(host.open());
    const std::vector<std::uint8_t> block(64, 7);
    ASSERT_EQ(host.download(0, block), 0u);
    // Polls every 10 ms until block 0 has settled, so that the state read afterwards shows whether
    // block 1 changed anything.
    while (host.getStatus().bState != Dfu::dfuDnloadIdle)
        sleep(std::chrono::milliseconds(10));
    const auto before = now();
    EXPECT_EQ(host.download(1, block), 258u);
    // Exact equality: the unanswered request costs exactly kRequestTimeout on the clock that now()
    // reads.
    EXPECT_EQ(now() - before, RawHost::kRequestTimeout);
    // The block never arrived: the device is still where it was.
    EXPECT_EQ(host.getState(), Dfu::dfuDnloadIdle);
    // 64 bytes means only block 0 was taken.
    EXPECT_EQ(device->receivedImage().size(), 64u);
}

TEST_F(Faults, DeviceGoneMidDownloadLeavesTheBusUntilPluggedInAgain)
{
    VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    faults.disconnectAtBlock = 0;
    plug(faults);
    ASSERT_TRUE(host.open());
    // Drains the announcements from plugging in, so the count below holds only those caused by the
    // disconnect.
    takeAnnouncements();
    const std::vector<std::uint8_t> block(64, 7);
    EXPECT_EQ(host.download(0, block), 1167u);
    EXPECT_EQ(host.getStatus().code, 1167u);
    EXPECT_EQ(takeAnnouncements().size(), 2u); // the device and its DFU interface
    // Five minutes later the device is still absent, so it does not come back by itself.
    sleep(std::chrono::minutes(5));
    EXPECT_FALSE(host.open());

    // Power comes back with the firmware that was there.
    device->setFaults({});
    // With the faults cleared and the device plugged in again, the normal-mode device returns with
    // the old revision 0x0028.
    device->plugIn(now());
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.productId(), 0x2400);
    EXPECT_EQ(host.revision(), 0x0028);
}

TEST_F(Faults, ClearedFaultLetsTheNextUpdateThrough)
{
    plug(*faultsNamed("stall-middle-block"));
    const auto image = testImage();
    // The first run fails at block 43. After the faults are cleared on the same device, the second
    // run goes through, reports 0x0029 and leaves the full image received.
    EXPECT_EQ(runUpdate(host, image).failedAt, "block 43");
    device->setFaults({});
    const auto retry = runUpdate(host, image);
    EXPECT_EQ(retry.failedAt, "");
    EXPECT_EQ(retry.revision, 0x0029);
    EXPECT_TRUE(device->receivedImage() == image);
}

} // namespace
} // namespace VQ::VirtualDevice::Testing
