// The upgrade logic's rules beyond the fault matrix: what it reads of the
// device, when it refuses to start an update, and how it deals with its
// update thread when the thread cannot start, is still downloading, or
// outlives the wish to stop it.
#include "UpgradeLogicTestSupport.h"

#include "VQ/MQ4DUO/FirmwareImage.h"

#include <gtest/gtest.h>

#include <boost/thread/exceptions.hpp>

#include <cerrno>
#include <functional>
#include <ostream>

namespace VQ::MQ4DUO::Testing {
namespace {

// Setup fields matched against the request log to confirm that reading device details asked for
// the vendor word: request 0xB3, value 0, index 29, two bytes.
constexpr std::uint8_t kVendorWordRequestType = 0xC0;
constexpr std::uint8_t kVendorWordRequest = 0xB3;

// Faults for a device that is already in DFU mode when first found and offers the given transfer
// size; 0 means it offers none.
VirtualQ4DuoFaults inDfuModeWithTransferSize(std::uint16_t transferSize)
{
    VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    faults.transferSize = transferSize;
    return faults;
}

// bcdDevice given to the virtual profile, the revision text expected back for it, and whether an
// update should be wanted.
struct tRevisionCase {
    std::uint16_t bcdDevice;
    const char* installed;
    bool updateNeeded;
};

// Test names show the revision instead of the record's bytes.
void PrintTo(const tRevisionCase& c, std::ostream* out)
{
    *out << c.installed;
}

class ReadDeviceInfo : public ::testing::TestWithParam<tRevisionCase> {};

// Apart from bcdDevice, the identity comes from the default virtual profile. The newest revision
// is 0.2.9 whatever the device reports.
TEST_P(ReadDeviceInfo, ReportsTheDeviceWithItsRevisionAndAsksForTheVendorWord)
{
    VirtualDevice::VirtualQ4DuoProfile profile;
    profile.revision = GetParam().bcdDevice;
    VirtualQ4DuoBench bench({}, profile);
    MQ4DUOUpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.findDevice());

    const tDeviceDetails details = readDeviceDetails(logic);

    EXPECT_EQ(details.info.vendorId, 0x1D2B);
    EXPECT_EQ(details.info.productId, 0x2400);
    EXPECT_EQ(details.info.bcdDevice, GetParam().bcdDevice);
    EXPECT_EQ(details.info.manufacturer, "Mixora");
    EXPECT_EQ(details.info.product, "Q4 Duo");
    EXPECT_EQ(details.info.serialNumber, "MQ4D-000123");
    EXPECT_EQ(details.installedRevision, GetParam().installed);
    EXPECT_EQ(details.newestRevision, "0.2.9");
    EXPECT_EQ(details.updateNeeded, GetParam().updateNeeded);
    const auto log = bench.requests();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const RequestLog::tEntry& entry) {
        return entry.setup.requestType == kVendorWordRequestType && entry.setup.request == kVendorWordRequest
            && entry.setup.value == 0 && entry.setup.index == 29 && entry.setup.length == 2;
    })) << "the vendor word with n = 1";
}

// Older, equal and newer than the image: only 0x0028 asks for an update; 0x0100 is newer and is
// left alone.
INSTANTIATE_TEST_SUITE_P(Revisions, ReadDeviceInfo,
                         ::testing::Values(tRevisionCase{0x0028, "0.2.8", true}, tRevisionCase{0x0029, "0.2.9", false},
                                           tRevisionCase{0x0100, "1.0.0", false}));

// With no device found, readDeviceInfo zeroes bcdDevice and writes newest and needed. The other
// fields keep their preset sentinels ("-", "maker", and so on), which shows they are not written.
TEST(UpgradeLogic, ReadDeviceInfoWithoutDeviceTouchesOnlyRevisionNewestRevisionAndTheFlag)
{
    VirtualQ4DuoFaults absent;
    absent.absent = true;
    VirtualQ4DuoBench bench(absent);
    MQ4DUOUpdaterUpgradeLogic logic;
    ASSERT_FALSE(logic.findDevice());

    VHL2::USBDeviceInfo info{0x1111, 0x2222, 0x3333, "maker", "product", "serial"};
    std::string installed = "-";
    std::string newest = "stale";
    bool needed = true;
    logic.readDeviceInfo(info, installed, newest, needed);

    EXPECT_EQ(info, (VHL2::USBDeviceInfo{0x1111, 0x2222, 0, "maker", "product", "serial"}));
    EXPECT_EQ(installed, "-");
    EXPECT_EQ(newest, "0.2.9");
    EXPECT_FALSE(needed);
}

// Refused twice: before any device is found, and with the device still in normal operation. Each
// time the preset 42 in the slot is overwritten with updateNotInDfuMode, no thread runs, and no
// download request reaches the bus.
TEST(UpgradeLogic, StartUpdateOutsideDfuModeRefusesWithoutAThread)
{
    VirtualQ4DuoBench bench;
    MQ4DUOUpdaterUpgradeLogic logic;
    tUpdateResultSlot result{42};

    EXPECT_FALSE(logic.startUpdate(result)) << "no device yet";
    EXPECT_EQ(result.load(), updateNotInDfuMode);

    ASSERT_TRUE(logic.findDevice());
    result = 42;
    EXPECT_FALSE(logic.startUpdate(result)) << "normal operation";
    EXPECT_EQ(result.load(), updateNotInDfuMode);
    EXPECT_FALSE(logic.isUpdateRunning());
    EXPECT_FALSE(bench.sent(Dfu::requestTypeOut, Dfu::dnload));
}

// On a fresh logic, stopUpdateThread must return without a thread to stop, and must not create
// one.
TEST(UpgradeLogic, WithoutAThreadNothingRunsAndStoppingIsHarmless)
{
    MQ4DUOUpdaterUpgradeLogic logic;
    EXPECT_FALSE(logic.isUpdateRunning());
    logic.stopUpdateThread();
    EXPECT_FALSE(logic.isUpdateRunning());
}

// A device in DFU mode that offers no transfer size cannot take the image, so
// neither switching nor RETRY may report it ready; only a power cycle (which
// re-reads the descriptors) helps.
TEST(UpgradeLogic, DeviceInDfuModeWithoutTransferSizeIsNeverReportedReady)
{
    // Runs twice, with transfer size 0 in both runs: once with the device found already in DFU
    // mode, once switched there by enterUpdateMode.
    for (const bool startsInDfuMode : {true, false}) {
        SCOPED_TRACE(startsInDfuMode ? "found in DFU mode" : "switched to DFU mode");
        VirtualQ4DuoFaults faults = inDfuModeWithTransferSize(0);
        faults.startsInDfuMode = startsInDfuMode;
        VirtualQ4DuoBench bench(faults);
        MQ4DUOUpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.findDevice());

        EXPECT_FALSE(logic.enterUpdateMode());
        EXPECT_FALSE(logic.reenterUpdateMode()) << "RETRY without a power cycle";
        EXPECT_FALSE(logic.findDevice() && logic.enterUpdateMode()) << "RETRY's second way";

        // Clearing the faults alone does not help; the power cycle makes the device enumerate
        // again. After it, either RETRY path reports the device ready. No download was ever sent,
        // because startUpdate is never called.
        bench.device->setFaults({});
        bench.powerCycle();
        EXPECT_TRUE(logic.reenterUpdateMode() || (logic.findDevice() && logic.enterUpdateMode()));
        EXPECT_FALSE(bench.sent(Dfu::requestTypeOut, Dfu::dnload));
    }
}

// The injected launcher fails its first call with thread_resource_error, as boost::thread does
// when no thread can be created; later calls start a real boost::thread.
TEST(UpgradeLogic, ThreadThatCannotStartEndsAsNotInDfuModeAndALaterStartWorks)
{
    VirtualQ4DuoBench bench(inDfuModeWithTransferSize(4096));
    int launches = 0;
    MQ4DUOUpdaterUpgradeLogic logic([&launches](std::function<void()> body) {
        if (++launches == 1)
            throw boost::thread_resource_error(EAGAIN, "no thread for you");
        return std::make_unique<boost::thread>(std::move(body));
    });
    ASSERT_TRUE(logic.findDevice());
    ASSERT_TRUE(logic.enterUpdateMode());
    tUpdateResultSlot result{42};

    bool started = true;
    // startUpdate must absorb the launch failure: it does not throw, returns false, sets the slot
    // to updateNotInDfuMode, and leaves the device in DFU mode. So the second call can download
    // the image through to revision 0x0029.
    EXPECT_NO_THROW(started = logic.startUpdate(result));
    EXPECT_FALSE(started);
    EXPECT_EQ(result.load(), updateNotInDfuMode);
    EXPECT_FALSE(logic.isUpdateRunning());

    ASSERT_TRUE(logic.startUpdate(result));
    EXPECT_EQ(pollUpdateResult(logic, result, bench), updateDownloaded);
    EXPECT_EQ(bench.device->firmwareRevision(), 0x0029);
}

// The first download is held at block 43. While it is held, a second start is refused with
// updateNotInDfuMode in its own slot. After release, the first download finishes exactly once.
TEST(UpgradeLogic, SecondStartWhileTheFirstThreadDownloadsIsRefused)
{
    VirtualQ4DuoBench bench(inDfuModeWithTransferSize(4096));
    MQ4DUOUpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.findDevice());
    ASSERT_TRUE(logic.enterUpdateMode());
    bench.attachment->holdAtBlock(kMiddleBlock);
    tUpdateResultSlot first{42};
    ASSERT_TRUE(logic.startUpdate(first));
    ASSERT_TRUE(bench.attachment->waitUntilHeld());

    EXPECT_TRUE(logic.isUpdateRunning());
    tUpdateResultSlot second{42};
    EXPECT_FALSE(logic.startUpdate(second));
    EXPECT_EQ(second.load(), updateNotInDfuMode);

    bench.attachment->release();
    EXPECT_EQ(pollUpdateResult(logic, first, bench), updateDownloaded);
    EXPECT_EQ(bench.device->completedUpdates(), 1u);
    // 357632 bytes / 4096 = 87.3, so there are 88 data blocks; one more request closes the
    // download, giving 89.
    EXPECT_EQ(bench.countSent(Dfu::requestTypeOut, Dfu::dnload), 89u) << "88 blocks and the final one, once";
}

// The thread works on the logic's device up to its end; destroying the logic
// under it must wait for it instead of leaving it a freed device.
TEST(UpgradeLogic, DestroyingTheLogicDuringADownloadLetsTheDownloadFinishAndReportsNothing)
{
    // The logic lives in a unique_ptr so that reset destroys it while the download is held. The
    // destructor's stop request also ends the hold, because holdIfAsked watches
    // interruption_requested.
    VirtualQ4DuoBench bench(inDfuModeWithTransferSize(4096));
    auto logic = std::make_unique<MQ4DUOUpdaterUpgradeLogic>();
    ASSERT_TRUE(logic->findDevice());
    ASSERT_TRUE(logic->enterUpdateMode());
    bench.attachment->holdAtBlock(kMiddleBlock);
    tUpdateResultSlot result{42};
    ASSERT_TRUE(logic->startUpdate(result));
    ASSERT_TRUE(bench.attachment->waitUntilHeld());

    logic.reset();

    // The slot still holds updateRunning, which the thread wrote when it began. The thread stopped
    // at its final sleep, before writing a result, yet only after the whole image had reached the
    // device.
    EXPECT_EQ(result.load(), updateRunning) << "stopped at its final sleep";
    EXPECT_EQ(bench.device->completedUpdates(), 1u);
    EXPECT_EQ(bench.device->receivedImage().size(), firmwareImageSize);
}

// The description hands the operations to the wizard and the application as
// copyable callables that hold a plain pointer to the one logic.
TEST(UpgradeLogic, OperationsBindAsCopyableCallablesThatReachTheSameLogic)
{
    // Each operation is bound to &logic with bind_front and stored in a std::function. So every
    // copy calls the same logic object.
    VirtualQ4DuoBench bench;
    MQ4DUOUpdaterUpgradeLogic logic;
    std::function<bool()> findDevice = std::bind_front(&MQ4DUOUpdaterUpgradeLogic::findDevice, &logic);
    std::function<bool()> enterUpdateMode = std::bind_front(&MQ4DUOUpdaterUpgradeLogic::enterUpdateMode, &logic);
    std::function<bool()> reenterUpdateMode =
        std::bind_front(&MQ4DUOUpdaterUpgradeLogic::reenterUpdateMode, &logic);
    std::function<bool(tUpdateResultSlot&)> startUpdate =
        std::bind_front(&MQ4DUOUpdaterUpgradeLogic::startUpdate, &logic);
    std::function<void(VHL2::USBDeviceInfo&, std::string&, std::string&, bool&)> readDeviceInfo =
        std::bind_front(&MQ4DUOUpdaterUpgradeLogic::readDeviceInfo, &logic);
    std::function<bool()> isUpdateRunning = std::bind_front(&MQ4DUOUpdaterUpgradeLogic::isUpdateRunning, &logic);
    std::function<void()> stopUpdateThread = std::bind_front(&MQ4DUOUpdaterUpgradeLogic::stopUpdateThread, &logic);

    const auto findCopy = findDevice;
    const auto readCopy = readDeviceInfo;
    // The copy of findDevice opens the device, and the copy of readDeviceInfo reads from that same
    // opened device. needed is true because the default device reports 0.2.8.
    ASSERT_TRUE(findCopy());
    VHL2::USBDeviceInfo info;
    std::string installed, newest;
    bool needed = false;
    readCopy(info, installed, newest, needed);
    EXPECT_EQ(info.serialNumber, "MQ4D-000123") << "the copy read what the other copy opened";
    EXPECT_TRUE(needed);
    EXPECT_FALSE(isUpdateRunning());
    stopUpdateThread();
    tUpdateResultSlot result{42};
    // This fails because the device is still in normal operation. enterUpdateMode then switches it
    // to DFU mode, and reenterUpdateMode reports the device found there.
    EXPECT_FALSE(startUpdate(result));
    EXPECT_TRUE(enterUpdateMode());
    EXPECT_TRUE(reenterUpdateMode());
}

} // namespace
} // namespace VQ::MQ4DUO::Testing
