/*
 * Tests DFUDevice against an emulated Q4Duo on a VirtualBus, from opening and block numbering
 * through polling, manifestation, detach and recovery. Each test plugs a device with a fault set
 * and profile and opens it through the OS handle of the mode it starts in. It then reads the
 * requests logged on the bus to check what was sent and when. Times are read from the bus's own
 * clock, which the tests also advance, so waits of seconds or an hour are compared as exact clock
 * differences.
 */
#include "USBDeviceTestSupport.h"

#include "VQ/VHL2/DFUDevice.h"
#include "VQ/VirtualDevice/Dfu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace VQ::VHL2 {
namespace {

using namespace Testing;
using namespace std::chrono_literals;
using tBlock = std::pair<std::uint16_t, std::uint16_t>; // wValue, wLength

// These are the DFU request codes as the bus log records them.
constexpr std::uint8_t kDnload = Dfu::dnload;
constexpr std::uint8_t kGetStatus = Dfu::getStatus;
constexpr std::uint8_t kGetState = Dfu::getState;

// Byte i is i*7 plus i/256, cut to 8 bits. For example, i = 300 gives 2100 + 1 = 2101, low byte
// 53. A misplaced or repeated block then shows up when the received image is compared.
std::vector<std::uint8_t> patternImage(std::size_t size)
{
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = std::uint8_t(i * 7 + (i >> 8));
    return image;
}

VirtualQ4DuoFaults inDfuMode(VirtualQ4DuoFaults faults = {})
{
    faults.startsInDfuMode = true;
    return faults;
}

// Keeps only DNLOAD requests sent to the device, as (wValue, wLength) pairs in the order they were
// sent.
std::vector<tBlock> downloadRequests(const VirtualBus& bus)
{
    std::vector<tBlock> blocks;
    for (const auto& entry : bus.requests())
        if (entry.setup.requestType == Dfu::requestTypeOut && entry.setup.request == kDnload)
            blocks.emplace_back(entry.setup.value, entry.setup.length);
    return blocks;
}

struct DFUDeviceOnBus : ::testing::Test {
    // Plugs the device in, opens it on the interface it offers in its mode.
    std::shared_ptr<VirtualQ4Duo> plug(VirtualQ4DuoFaults faults, VirtualQ4DuoProfile profile = {})
    {
        auto device = env.plugQ4Duo(faults, profile);
        // The handle is chosen by the start mode in the faults. EXPECT is used because ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(dfu.openDfuCapable(USBDeviceOSHandle(faults.startsInDfuMode ? q4DfuMode : q4Runtime)));
        // The log is cleared after opening, so the requests made while opening are not inspected.
        env.bus.clearRequestLog();
        return device;
    }

    std::vector<RequestLog::tEntry> classRequests() const
    {
        auto entries = env.requests();
        // Keeps class requests only: the type bits 6..5 of bmRequestType must be 01, which is 0x20
        // under the mask 0x60.
        std::erase_if(entries, [](const auto& e) { return (e.setup.requestType & 0x60) != 0x20; });
        return entries;
    }

    VirtualBus env;
    DFUDevice dfu;
    // This is the output of every download in the fixture's tests, reused across calls.
    DFUStatus status;
};

TEST_F(DFUDeviceOnBus, OpeningReadsTheDfuAttributesOfEitherMode)
{
    plug({});
    // The run-time interface reports DFU protocol 1 and the DFU-mode interface reports protocol 2.
    EXPECT_EQ(dfu.dfuProtocol(), 1);
    EXPECT_EQ(dfu.transferSize(), 4096);
    EXPECT_TRUE(dfu.manifestationTolerant());
    dfu.close();
    DFUDevice other;
    // This second device is attached on port 5 in DFU mode and opened by a handle naming 1-5.
    env.bus.attach(std::make_shared<VirtualQ4Duo>(VirtualQ4DuoProfile{}, inDfuMode()), 1, "5");
    ASSERT_TRUE(other.openDfuCapable(USBDeviceOSHandle("usb#vid_1d2b&pid_2402&rev_0028#1-5#0")));
    EXPECT_EQ(other.dfuProtocol(), 2);
    // The audio interface opens, but it is no DFU interface.
    DFUDevice audio;
    EXPECT_FALSE(audio.openDfuCapable(USBDeviceOSHandle(q4Audio)));
    EXPECT_TRUE(audio.isOpen());
}

struct tNumberingCase {
    // blocks lists each expected DNLOAD as (wValue, wLength), in order.
    std::uint16_t transferSize;
    std::size_t imageSize;
    std::vector<tBlock> blocks;
};

TEST_F(DFUDeviceOnBus, BlocksAreNumberedFromZeroAndTheFinalBlockRepeatsTheLastNumber)
{
    const tNumberingCase cases[] = {
        // Whole blocks only: the empty block takes the next number.
        {1024, 3 * 1024, {{0, 1024}, {1, 1024}, {2, 1024}, {3, 0}}},
        // A short block, then the empty block with the same number.
        {1024, 3 * 1024 + 100, {{0, 1024}, {1, 1024}, {2, 1024}, {3, 100}, {3, 0}}},
        {64, 10, {{0, 10}, {0, 0}}},
        // Above what one control transfer carries: blocks of 4096.
        {8191, 2 * 4096 + 1, {{0, 4096}, {1, 4096}, {2, 1}, {2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.transferSize << " / " << c.imageSize);
        VirtualQ4DuoFaults faults = inDfuMode();
        faults.transferSize = c.transferSize;
        // Each case has its own bus and host. Only DNLOAD requests are compared, so the requests
        // made while opening need no clearing.
        VirtualBus local;
        auto device = local.plugQ4Duo(faults);
        DFUDevice host;
        ASSERT_TRUE(host.openDfuCapable(USBDeviceOSHandle(q4DfuMode)));
        const auto image = patternImage(c.imageSize);
        ASSERT_TRUE(host.download(image.data(), std::uint32_t(image.size()), status));
        EXPECT_EQ(downloadRequests(local), c.blocks);
        EXPECT_EQ(device->receivedImage(), image);
    }
}

TEST_F(DFUDeviceOnBus, RefusesWhatItCannotSend)
{
    struct tCase {
        std::uint16_t transferSize;
        bool dfuMode;
        bool withImage;
        std::uint8_t bStatus;
    };
    // A null image, a device in run-time mode, transfer size 0, and sizes of 8192 and above are
    // all refused before any request is sent.
    const tCase cases[] = {
        {4096, true, false, DfuResult::noImage},
        {4096, false, true, DfuResult::notInDfuMode},
        {0, true, true, DfuResult::failed},
        {8192, true, true, DfuResult::failed},
        {65535, true, true, DfuResult::failed},
    };
    const auto image = patternImage(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transferSize);
        VirtualQ4DuoFaults faults = c.dfuMode ? inDfuMode() : VirtualQ4DuoFaults{};
        faults.transferSize = c.transferSize;
        VirtualBus local;
        local.plugQ4Duo(faults);
        DFUDevice host;
        ASSERT_TRUE(host.openDfuCapable(USBDeviceOSHandle(c.dfuMode ? q4DfuMode : q4Runtime)));
        local.bus.clearRequestLog();
        EXPECT_FALSE(host.download(c.withImage ? image.data() : nullptr, std::uint32_t(image.size()), status));
        EXPECT_EQ(status.bStatus, c.bStatus);
        EXPECT_TRUE(local.requests().empty()) << "nothing is sent";
    }
}

TEST_F(DFUDeviceOnBus, ASlowDeviceIsPolledAtMostOneSecondApart)
{
    VirtualQ4DuoFaults faults = inDfuMode();
    faults.transferSize = 1024;
    // The device asks for 5000 ms between polls, yet the test expects polls exactly 1 s apart.
    faults.pollTimeout = 5000ms;
    plug(faults);
    const auto image = patternImage(1024);
    ASSERT_TRUE(dfu.download(image.data(), std::uint32_t(image.size()), status));
    std::vector<GP::Clock::time_point> polls;
    bool blockSent = false;
    // Collects the GETSTATUS times after the first DNLOAD and before the zero-length final block,
    // that is, the polls while the one data block is being processed.
    for (const auto& entry : classRequests()) {
        if (entry.setup.request == kDnload && entry.setup.length == 0)
            break;
        blockSent = blockSent || entry.setup.request == kDnload;
        if (blockSent && entry.setup.request == kGetStatus)
            polls.push_back(entry.at);
    }
    ASSERT_GE(polls.size(), 5u) << "5 s of busy time, 1 s per poll";
    for (std::size_t i = 1; i < polls.size(); ++i)
        EXPECT_EQ(polls[i] - polls[i - 1], std::chrono::milliseconds(1000));
}

TEST_F(DFUDeviceOnBus, ANonTolerantDeviceIsNotAskedAfterTheFinalBlockAndComesBackInItsNewRun)
{
    VirtualQ4DuoFaults faults = inDfuMode();
    faults.manifestationTolerant = false;
    VirtualQ4DuoProfile profile;
    profile.manifestationTime = 12s;
    auto device = plug(faults, profile);
    const auto image = patternImage(3 * 4096 + 5);
    ASSERT_TRUE(dfu.download(image.data(), std::uint32_t(image.size()), status));

    const auto requests = classRequests();
    const auto finalBlock = std::find_if(requests.begin(), requests.end(), [](const auto& e) {
        return e.setup.request == kDnload && e.setup.length == 0;
    });
    ASSERT_NE(finalBlock, requests.end());
    ASSERT_NE(finalBlock + 1, requests.end());
    // The request after the final block is GETSTATE, so the device is not polled with GETSTATUS
    // during manifestation.
    EXPECT_EQ(finalBlock[1].setup.request, kGetState);
    // Manifestation is waited out in steps of 10 s: 12 s of it take two.
    EXPECT_EQ(env.clock.now() - finalBlock->at, 20s);
    EXPECT_TRUE(dfu.isOpen());
    // The device comes back as product 0x2400 with bcdDevice 0x0029, so the DFUDevice now refers
    // to the restarted run-time device.
    EXPECT_EQ(dfu.info().productId, 0x2400);
    EXPECT_EQ(dfu.info().bcdDevice, 0x0029);
    EXPECT_EQ(dfu.dfuProtocol(), 1);
    EXPECT_EQ(device->receivedImage(), image);
}

TEST_F(DFUDeviceOnBus, ATolerantDeviceEndsInDfuIdleAndLeavesDfuModeOnReset)
{
    auto device = plug(inDfuMode());
    const auto image = patternImage(2 * 4096);
    ASSERT_TRUE(dfu.download(image.data(), std::uint32_t(image.size()), status));
    // A tolerant device stays in DFU mode after manifestation; leaveDfuMode is what returns it to
    // normal operation.
    EXPECT_EQ(status.bState, std::uint8_t(Dfu::eState::dfuIdle));
    EXPECT_EQ(dfu.dfuProtocol(), 2);
    EXPECT_TRUE(dfu.leaveDfuMode());
    // 5 s are allowed for the device to restart before its mode is read.
    env.clock.advance(5s);
    EXPECT_EQ(device->mode(env.clock.now()), VirtualDevice::eOperatingMode::normal);
    EXPECT_EQ(device->firmwareRevision(), 0x0029);
}

TEST_F(DFUDeviceOnBus, LeavingDfuModeSendsNothingInNormalOperation)
{
    plug({});
    EXPECT_TRUE(dfu.leaveDfuMode());
    // The device is already in normal operation, so leaveDfuMode succeeds without sending any
    // request.
    EXPECT_TRUE(env.requests().empty());
}

// A device that never stops being busy, or never ends manifestation, must not
// hold the download for ever.
TEST_F(DFUDeviceOnBus, EndlessBusyOrManifestationEndsTheDownload)
{
    {
        VirtualQ4DuoFaults faults = inDfuMode();
        // With an hour of poll timeout only kBusyLimit can end the download, and it must end
        // within 2 s after that limit.
        faults.pollTimeout = std::chrono::hours(1);
        plug(faults);
        const auto start = env.clock.now();
        const auto image = patternImage(4096);
        EXPECT_FALSE(dfu.download(image.data(), std::uint32_t(image.size()), status));
        EXPECT_EQ(status.bStatus, DfuResult::failed);
        const auto spent = env.clock.now() - start;
        EXPECT_GE(spent, DFUDevice::kBusyLimit);
        EXPECT_LT(spent, DFUDevice::kBusyLimit + 2s);
    }
    {
        // A separate bus and host are used because the fixture's dfu is already open on env's
        // device.
        VirtualBus local;
        VirtualQ4DuoProfile profile;
        profile.manifestationTime = std::chrono::hours(1);
        local.plugQ4Duo(inDfuMode(), profile);
        DFUDevice host;
        ASSERT_TRUE(host.openDfuCapable(USBDeviceOSHandle(q4DfuMode)));
        const auto start = local.clock.now();
        const auto image = patternImage(4096);
        EXPECT_FALSE(host.download(image.data(), std::uint32_t(image.size()), status));
        EXPECT_EQ(status.bStatus, DfuResult::failed);
        const auto spent = local.clock.now() - start;
        EXPECT_GE(spent, DFUDevice::kManifestationLimit);
        EXPECT_LT(spent, DFUDevice::kManifestationLimit + 5s);
    }
}

TEST_F(DFUDeviceOnBus, FaultsDuringTheDownloadFailIt)
{
    struct tCase {
        const char* name;
        VirtualQ4DuoFaults faults;
        std::uint8_t bStatus;
    };
    // Builds a DFU-mode fault set with one block-indexed member set through a pointer to member.
    // For example, at(&stallAtBlock, 2) stalls the third block.
    auto at = [](auto member, std::uint32_t block) {
        VirtualQ4DuoFaults f = inDfuMode();
        f.*member = block;
        return f;
    };
    // The stall, no-answer and disconnect cases expect bStatus 0. Only the error the device itself
    // reports after block 0 carries a DFU code.
    const tCase cases[] = {
        {"stall at block 2", at(&VirtualQ4DuoFaults::stallAtBlock, 2), 0},
        {"no answer at block 2", at(&VirtualQ4DuoFaults::noResponseAtBlock, 2), 0},
        {"error status after block 0", at(&VirtualQ4DuoFaults::errorAfterBlock, 0), VirtualDevice::Dfu::errWrite},
        {"gone at block 1", at(&VirtualQ4DuoFaults::disconnectAtBlock, 1), 0},
    };
    // Four blocks, so blocks 1 and 2 exist to carry the faults.
    const auto image = patternImage(4 * 4096);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualBus local;
        local.plugQ4Duo(c.faults);
        DFUDevice host;
        ASSERT_TRUE(host.openDfuCapable(USBDeviceOSHandle(q4DfuMode)));
        EXPECT_FALSE(host.download(image.data(), std::uint32_t(image.size()), status));
        EXPECT_EQ(status.bStatus, c.bStatus);
    }
}

TEST_F(DFUDeviceOnBus, DetachedDeviceIsFoundAgainInDfuModeBySerialNumber)
{
    plug({});
    ASSERT_TRUE(dfu.detach());
    EXPECT_EQ(env.bus.resetCount(), 0u) << "it leaves the bus by itself";
    const auto start = env.clock.now();
    // The device that reappears is matched by its serial number and reopened on its DFU interface.
    ASSERT_TRUE(dfu.waitForDfuMode());
    EXPECT_EQ(dfu.dfuProtocol(), 2);
    EXPECT_EQ(dfu.info().productId, 0x2402);
    EXPECT_EQ(dfu.info().serialNumber, "MQ4D-000123");
    // 5 s after closing, then one search a second; the device is back by the first.
    EXPECT_EQ(env.clock.now() - start, 6s);
    // Already there: nothing to wait for.
    EXPECT_TRUE(dfu.waitForDfuMode());
    EXPECT_EQ(env.clock.now() - start, 6s);
}

TEST_F(DFUDeviceOnBus, ADeviceThatDoesNotDetachItselfIsResetIntoDfuMode)
{
    VirtualQ4DuoFaults faults;
    // The device ignores DETACH, so detach has to reset the bus once to get it into DFU mode.
    faults.willDetach = false;
    plug(faults);
    ASSERT_TRUE(dfu.detach());
    EXPECT_EQ(env.bus.resetCount(), 1u);
    ASSERT_TRUE(dfu.waitForDfuMode());
    EXPECT_EQ(dfu.dfuProtocol(), 2);
}

TEST_F(DFUDeviceOnBus, ADeviceWithAnotherSerialNumberIsNotTakenForOurs)
{
    VirtualQ4DuoFaults faults;
    // In DFU mode the device shows another serial number. The search gives up after 20 s and
    // leaves the DFUDevice closed.
    faults.otherSerialInDfuMode = "MQ4D-999999";
    plug(faults);
    ASSERT_TRUE(dfu.detach());
    const auto start = env.clock.now();
    EXPECT_FALSE(dfu.waitForDfuMode());
    EXPECT_FALSE(dfu.isOpen());
    EXPECT_EQ(env.clock.now() - start, 20s);
}

TEST_F(DFUDeviceOnBus, ADeviceOutsideTheCatalogIsNotWaitedFor)
{
    VirtualQ4DuoProfile profile;
    // A vendor outside the catalogue makes waitForDfuMode return false at once, with no time
    // spent.
    profile.vendorId = 0x1234;
    env.plugQ4Duo({}, profile);
    ASSERT_TRUE(dfu.openDfuCapable(USBDeviceOSHandle("usb#vid_1234&pid_2400&rev_0028#1-4#2")));
    const auto start = env.clock.now();
    EXPECT_FALSE(dfu.waitForDfuMode());
    EXPECT_TRUE(dfu.isOpen()) << "left open, not closed";
    EXPECT_EQ(env.clock.now(), start);
}

} // namespace
} // namespace VQ::VHL2

namespace VQ::VHL2 {
namespace {

// Requests of another host on the same device: what an update that was cut
// off (host killed, crashed) had sent before it went.
void sendAsAnotherHost(std::uint8_t requestType, std::uint8_t request, std::vector<std::uint8_t> data = {})
{
    // A separate USBDevice opened on the same DFU-mode device stands for the other host; the
    // transfer must return 0.
    USBDevice other;
    ASSERT_TRUE(other.open(USBDeviceOSHandle(q4DfuMode)));
    // The fields are requestType, request, wValue 0, wIndex 0, wLength, data. With empty data the
    // length is 0.
    USBControlRequest sent{requestType, request, 0, 0, std::uint16_t(data.size()), data.data()};
    EXPECT_EQ(other.controlTransfer(sent), 0u);
}

// Collects the request codes up to the first DNLOAD out, in order; if no DNLOAD was sent, the
// whole list is returned.
std::vector<std::uint8_t> requestsBeforeTheFirstBlock(const std::vector<RequestLog::tEntry>& requests)
{
    std::vector<std::uint8_t> sent;
    for (const auto& entry : requests) {
        if (entry.setup.request == Dfu::dnload && entry.setup.requestType == Dfu::requestTypeOut)
            break;
        sent.push_back(entry.setup.request);
    }
    return sent;
}

TEST(DFUDeviceRecovery, ADeviceLeftMidDownloadOrInErrorIsBroughtBackToIdleFirst)
{
    struct tCase {
        const char* name;
        VirtualQ4DuoFaults faults;
        std::function<void(VirtualBus&)> leave;  // how the earlier update left the device
        std::vector<std::uint8_t> before;        // requests before the first block
    };
    VirtualQ4DuoFaults erased = inDfuMode();
    erased.startsWithFirmwareErased = true;
    // This leaves the device in dfuDNLOAD-SYNC: a block was taken and no GETSTATUS followed it.
    const auto blockTaken = [](VirtualBus&) {
        sendAsAnotherHost(Dfu::requestTypeOut, Dfu::dnload, std::vector<std::uint8_t>(4096, 0x5A));
    };
    // From SYNC two GETSTATUS come before ABORT, and from DNLOAD-IDLE only one, because the other
    // host already polled it there. dfuERROR is cleared with CLRSTATUS. Each case ends with a
    // GETSTATUS before the first block.
    const tCase cases[] = {
        {"idle: nothing to do", inDfuMode(), [](VirtualBus&) {}, {Dfu::getStatus}},
        {"a block sent, its status never asked (dfuDNLOAD-SYNC)", inDfuMode(), blockTaken,
         {Dfu::getStatus, Dfu::getStatus, Dfu::abort, Dfu::getStatus}},
        {"between two blocks (dfuDNLOAD-IDLE)", inDfuMode(),
         [&](VirtualBus& env) {
             blockTaken(env);
             sendAsAnotherHost(Dfu::requestTypeIn, Dfu::getStatus, std::vector<std::uint8_t>(6));
             // With 1 s between its two polls, the other host leaves the device in dfuDNLOAD-IDLE,
             // the case named.
             env.clock.advance(1s);
             sendAsAnotherHost(Dfu::requestTypeIn, Dfu::getStatus, std::vector<std::uint8_t>(6));
         },
         {Dfu::getStatus, Dfu::abort, Dfu::getStatus}},
        {"firmware gone: dfuERROR, errFIRMWARE", erased, [](VirtualBus&) {},
         {Dfu::getStatus, Dfu::clrStatus, Dfu::getStatus}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualBus env;
        auto device = env.plugQ4Duo(c.faults);
        c.leave(env);
        DFUDevice dfu;
        ASSERT_TRUE(dfu.openDfuCapable(USBDeviceOSHandle(q4DfuMode)));
        env.bus.clearRequestLog();
        const auto image = patternImage(3 * 4096);
        DFUStatus status{};
        ASSERT_TRUE(dfu.download(image.data(), std::uint32_t(image.size()), status));
        auto requests = env.requests();
        // The same class-request filter as the fixture's classRequests, since this test has no
        // fixture.
        std::erase_if(requests, [](const auto& e) { return (e.setup.requestType & 0x60) != 0x20; });
        EXPECT_EQ(requestsBeforeTheFirstBlock(requests), c.before);
        EXPECT_EQ(device->receivedImage(), image);
        // After recovery the whole image arrives and the device takes on the new revision.
        EXPECT_EQ(device->firmwareRevision(), 0x0029);
    }
}

TEST_F(DFUDeviceOnBus, ADeviceThatWillNotReturnToIdleGetsNoBlock)
{
    VirtualQ4DuoFaults faults = inDfuMode();
    faults.pollTimeout = std::chrono::hours(1);
    plug(faults);
    // Busy with another host's block for an hour: an abort cannot reach it.
    sendAsAnotherHost(Dfu::requestTypeOut, Dfu::dnload, std::vector<std::uint8_t>(4096, 0x5A));
    env.bus.clearRequestLog();
    const auto image = patternImage(4096);
    EXPECT_FALSE(dfu.download(image.data(), std::uint32_t(image.size()), status));
    // Any nonzero bStatus passes; the exact code is not checked.
    EXPECT_NE(status.bStatus, 0);
    // No DNLOAD comes from this host: the download ends before its first block.
    EXPECT_TRUE(downloadRequests(env).empty());
}

// DFU 1.1: a device that is not manifestation tolerant may finish in
// dfuMANIFEST-WAIT-RESET and wait there for the host's USB reset.
TEST_F(DFUDeviceOnBus, ADeviceWaitingForTheResetAfterManifestationIsResetOnceItIsDone)
{
    VirtualQ4DuoFaults faults = inDfuMode();
    faults.manifestationTolerant = false;
    faults.waitsForResetAfterManifestation = true;
    VirtualQ4DuoProfile profile;
    profile.manifestationTime = 12s;  // longer than one 10 s step: no reset while it programs
    auto device = plug(faults, profile);
    const auto image = patternImage(3 * 4096);
    const auto start = env.clock.now();
    ASSERT_TRUE(dfu.download(image.data(), std::uint32_t(image.size()), status));

    // There is exactly one bus reset, and it comes only after manifestation has ended.
    EXPECT_EQ(env.bus.resetCount(), 1u);
    const auto resets = env.requests();
    const auto reset = std::find_if(resets.begin(), resets.end(),
                                    [](const auto& e) { return e.kind == RequestLog::eKind::reset; });
    ASSERT_NE(reset, resets.end());
    EXPECT_GE(reset->at - start, 20s) << "the first step ended while it was still programming";
    EXPECT_EQ(env.clock.now() - reset->at, 1s) << "back 1 s after the reset, looked for once a second";
    EXPECT_TRUE(dfu.isOpen());
    EXPECT_EQ(dfu.dfuProtocol(), 1);
    EXPECT_EQ(dfu.info().bcdDevice, 0x0029);
    EXPECT_EQ(device->receivedImage(), image);
}

TEST_F(DFUDeviceOnBus, ADeviceThatRestartsByItselfIsNeverReset)
{
    VirtualQ4DuoFaults faults = inDfuMode();
    faults.manifestationTolerant = false;
    plug(faults);
    const auto image = patternImage(3 * 4096);
    ASSERT_TRUE(dfu.download(image.data(), std::uint32_t(image.size()), status));
    // The device is not manifestation tolerant but does not wait for a reset, so it restarts by
    // itself and no reset is sent.
    EXPECT_EQ(env.bus.resetCount(), 0u);
}

TEST_F(DFUDeviceOnBus, AStopRequestEndsTheDownloadBetweenBlocksWithTheDeviceIdle)
{
    auto device = plug(inDfuMode());
    const auto image = patternImage(5 * 4096);
    // The stop is already requested when download starts, so it ends before the first block.
    dfu.requestStop();
    EXPECT_FALSE(dfu.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(status.bStatus, DfuResult::stopped);
    EXPECT_TRUE(downloadRequests(env).empty()) << "asked before the first block: none is sent";
    // The device is left in dfuIdle, ready for another download.
    EXPECT_EQ(device->dfuState(env.clock.now()), VirtualDevice::Dfu::dfuIdle);

    // clearStopRequest comes before the second download, which then runs to the end.
    dfu.clearStopRequest();
    ASSERT_TRUE(dfu.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(device->receivedImage(), image);
}

} // namespace
} // namespace VQ::VHL2
