/*
 * Checks the simulated USB bus that sits between RawHost and the virtual devices. It covers which
 * attached devices the bus reports and opens, which transfers it refuses before a device sees
 * them, interface claims against the active configuration, its bounded request log and counters,
 * and two hosts using one device at once. The last test checks that a default-constructed bus
 * announces devices through the platform's device notifications. Devices are placed by bus number
 * and port path, and a location reads as bus, dash, path.
 */
#include "DeviceOnBus.h"

#include "VQ/VirtualDevice/Dfu.h"

#include "VQ/GP/DeviceNotification.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

namespace VQ::VirtualDevice::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Each;
using ::testing::Field;

class Bus : public DeviceOnBus {};

TEST_F(Bus, ReportsEachPresentDeviceAtItsPlaceAndOpensOnlyWhatIsThere)
{
    plug();
    VirtualQ4DuoProfile other;
    other.productId = 0x1101;
    EXPECT_TRUE(bus.attach(std::make_shared<VirtualQ4Duo>(other), 2, "1.3"));
    // Place 1, "4" is already taken by the device plug() attached, so a second attach there fails.
    EXPECT_FALSE(bus.attach(std::make_shared<VirtualQ4Duo>(), 1, "4"));
    VirtualQ4DuoFaults absent;
    absent.absent = true;
    // An absent device attaches but is neither reported nor openable, so only two of the three
    // attached devices show up.
    EXPECT_TRUE(bus.attach(std::make_shared<VirtualQ4Duo>(VirtualQ4DuoProfile{}, absent), 1, "5"));

    std::vector<VHL2::tUsbBusDevice> present;
    ASSERT_TRUE(bus.presentDevices(present));
    ASSERT_EQ(present.size(), 2u);
    EXPECT_EQ(present[0].location(), "1-4");
    EXPECT_EQ(present[1].location(), "2-1.3");
    // idProduct 0x1101 appears low byte first.
    EXPECT_EQ(present[1].deviceDescriptor[10], 0x01);
    EXPECT_EQ(present[1].deviceDescriptor[11], 0x11);
    // The whole configuration comes back: its size equals the low byte of wTotalLength.
    EXPECT_EQ(present[1].configDescriptor.size(), static_cast<std::size_t>(present[1].configDescriptor[2]));

    std::uint32_t error = 0;
    EXPECT_NE(bus.open("2-1.3", error), nullptr);
    EXPECT_EQ(error, 0u);
    for (const char* nowhere : {"1-5", "1-9", ""}) {
        SCOPED_TRACE(nowhere);
        error = 0;
        EXPECT_EQ(bus.open(nowhere, error), nullptr);
        // 2 is the code for a location with no present device, the empty location included.
        EXPECT_EQ(error, 2u);
    }
}

TEST_F(Bus, TransfersTheHostStackWouldRefuseNeverReachTheDevice)
{
    VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    faults.transferSize = 8192;
    plug(faults);
    ASSERT_TRUE(host.open());
    const std::vector<std::uint8_t> big(4097, 1);
    // The device advertises 8192 bytes, yet a 4097-byte download gets 87. Like the null-buffer
    // read below, it never reaches the device: the device stays dfuIDLE with nothing received, and
    // transferred drops from 99 to 0.
    EXPECT_EQ(host.download(0, big), 87u);

    std::uint32_t error = 0;
    auto handle = bus.open("1-4", error);
    std::uint32_t transferred = 99;
    EXPECT_EQ(handle->controlTransfer(0x80, 6, 0x0100, 0, nullptr, 18, RawHost::kRequestTimeout, transferred), 87u);
    EXPECT_EQ(transferred, 0u);
    EXPECT_EQ(device->dfuState(now()), Dfu::dfuIdle);
    EXPECT_TRUE(device->receivedImage().empty());

    const std::vector<std::uint8_t> largest(4096, 1);
    // 4096 bytes is the largest download that passes.
    EXPECT_EQ(host.download(0, largest), 0u);
}

TEST_F(Bus, ClaimsOnlyInterfacesOfTheActiveConfiguration)
{
    plug();
    ASSERT_TRUE(host.open());
    std::uint32_t error = 0;
    auto handle = bus.open("1-4", error);
    // Interfaces 0 and 2 are in the active configuration and 3 is not. After detach, a claim on
    // the old handle gets 1167.
    EXPECT_EQ(handle->claimInterface(2), 0u);
    EXPECT_EQ(handle->claimInterface(0), 0u);
    EXPECT_EQ(handle->claimInterface(3), 2u);
    ASSERT_EQ(host.detach(), 0u);
    EXPECT_EQ(handle->claimInterface(2), 1167u);
}

TEST_F(Bus, LogKeepsTheNewestRequestsAndCountsThemAll)
{
    // A log bounded to 4 entries, so it has to drop older ones.
    SimulatedUsbBus small(HotplugAnnounce{}, 4);
    small.attach(std::make_shared<VirtualQ4Duo>());
    RawHost smallHost(small);
    ASSERT_TRUE(smallHost.open());
    for (std::uint8_t index = 0; index < 10; ++index)
        smallHost.descriptor(3, index, 255);
    ASSERT_EQ(smallHost.reset(), 0u);

    EXPECT_EQ(small.controlTransferCount(), 10u);
    EXPECT_EQ(small.resetCount(), 1u);
    const auto log = small.requestLog();
    // Ten string requests for indices 0 to 9 plus one reset make 11 entries. The newest four are
    // strings 7, 8 and 9 (wValue 0x0307 to 0x0309) and the reset, while the counters still count
    // everything.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].setup.value, 0x0307);
    EXPECT_EQ(log[1].setup.value, 0x0308);
    EXPECT_EQ(log[1].result, 31u); // no string 8
    EXPECT_EQ(log[2].setup.value, 0x0309);
    EXPECT_EQ(log[3].kind, RequestLog::eKind::reset);
    EXPECT_THAT(log, Each(Field(&RequestLog::tEntry::productId, 0x2400)));

    small.clearRequestLog();
    EXPECT_TRUE(small.requestLog().empty());
    // Clearing empties the log and resets the counters with it.
    EXPECT_EQ(small.controlTransferCount(), 0u);
}

TEST_F(Bus, TwoThreadsOnOneDeviceDoNotDisturbEachOther)
{
    VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    // With 64-byte blocks and no poll timeout, each download is already dfuDNLOAD-IDLE at the
    // first status request.
    faults.transferSize = 64;
    faults.pollTimeout = {};
    plug(faults);
    ASSERT_TRUE(host.open());
    RawHost reader(bus);
    ASSERT_TRUE(reader.open());

    const auto image = testImage(64 * 500);
    std::atomic<bool> done{false};
    std::atomic<int> failedReads{0};
    std::thread readerThread([&] {
        while (!done) {
            // A configuration descriptor of the wrong size, or a failed GET_STATE, counts as a
            // disturbance while the writer sends its 500 blocks.
            if (reader.descriptor(2, 0, 255).size() != reader.device().configDescriptor.size()
                || !reader.getState())
                ++failedReads;
        }
    });
    std::uint16_t block = 0;
    for (std::size_t sent = 0; sent < image.size(); sent += 64, ++block) {
        EXPECT_EQ(host.download(block, std::span(image).subspan(sent, 64)), 0u);
        EXPECT_EQ(host.getStatus().bState, Dfu::dfuDnloadIdle);
    }
    done = true;
    readerThread.join();
    EXPECT_EQ(failedReads, 0);
    EXPECT_TRUE(device->receivedImage() == image);
}

TEST_F(Bus, AnnouncesThroughThePlatformNotificationsByDefault)
{
    struct Recorder : GP::DeviceNotificationListener {
        void onDeviceInterfaceChange(eChangeKind kind, const tDeviceInterfaceRecord& record) override
        {
            seen.push_back(std::to_string(kind) + " " + record.devicePath);
        }
        std::vector<std::string> seen;
    } recorder;
    // Notifications are set up before the bus exists and dispatched once after attach, and the
    // listener is removed before exit.
    ASSERT_TRUE(GP::initNotifications());
    GP::addListener(&recorder);

    SimulatedUsbBus platformBus;
    VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    platformBus.attach(std::make_shared<VirtualQ4Duo>(VirtualQ4DuoProfile{}, faults), 3, "2.1");
    GP::dispatchNotifications();
    GP::removeListener(&recorder);
    GP::exitNotifications();

    // One announcement for the device and one for its interface, both at place 3-2.1 with the
    // DFU-mode product ID 0x2402.
    EXPECT_THAT(recorder.seen, ElementsAre("0 usb#vid_1d2b&pid_2402&rev_0028#3-2.1#dev",
                                           "0 usb#vid_1d2b&pid_2402&rev_0028#3-2.1#0"));
}

} // namespace
} // namespace VQ::VirtualDevice::Testing
