/*
 * Exercises the DFU detach of the virtual Q4 Duo through its runtime interface. It covers the
 * device leaving the bus, the announcements the fixture records, and its return under product
 * 0x2402 after one second of virtual time. Other tests cover a refused detach and the class
 * requests the runtime interface stalls. They also cover a device that needs a bus reset within
 * its detach timeout, and a reset in DFU mode with no image. Time moves only through sleep on the
 * fixture's virtual clock, so each boundary is checked to the millisecond.
 */
#include "DeviceOnBus.h"

#include "VQ/VirtualDevice/Dfu.h"

#include <gmock/gmock.h>

#include <chrono>

namespace VQ::VirtualDevice::Testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::Pair;

constexpr auto kArrival = GP::DeviceNotificationListener::Arrival;
constexpr auto kRemoval = GP::DeviceNotificationListener::Removal;

// Packs class, subclass and protocol into one value, so 0xFE0101 means class 0xFE, subclass 1,
// protocol 1. One matcher can then compare a record's path and triple together.
MATCHER_P2(Record, path, triple, "")
{
    const std::uint32_t actual = (arg.interfaceClass << 16) | (arg.interfaceSubClass << 8) | arg.interfaceProtocol;
    return arg.devicePath == path && actual == static_cast<std::uint32_t>(triple);
}

// A failing presentDevices call fails the test but still returns the count.
std::size_t presentCount(SimulatedUsbBus& bus)
{
    std::vector<VHL2::tUsbBusDevice> present;
    EXPECT_TRUE(bus.presentDevices(present));
    return present.size();
}

class Detach : public DeviceOnBus {};

TEST_F(Detach, DeviceLeavesAndComesBackInDfuModeWithTheSameSerialAfterTheDelay)
{
    plug();
    // Arrivals come device node first, then interfaces 0, 1 and 2.
    EXPECT_THAT(takeAnnouncements(),
                ElementsAre(Pair(kArrival, Record("usb#vid_1d2b&pid_2400&rev_0028#1-4#dev", 0x000000)),
                            Pair(kArrival, Record("usb#vid_1d2b&pid_2400&rev_0028#1-4#0", 0x010100)),
                            Pair(kArrival, Record("usb#vid_1d2b&pid_2400&rev_0028#1-4#1", 0xFF0000)),
                            Pair(kArrival, Record("usb#vid_1d2b&pid_2400&rev_0028#1-4#2", 0xFE0101))));
    ASSERT_TRUE(host.open());
    EXPECT_EQ(device->nextPresenceChange(now()), std::nullopt);
    ASSERT_EQ(host.detach(), 0u);
    // Before the detach no presence change is pending; after it, the next change is due exactly
    // one second later.
    EXPECT_EQ(device->nextPresenceChange(now()), now() + 1s);

    std::uint8_t buffer[18];
    // Once detached, requests on the open handle give 1167 and the bus lists no device.
    EXPECT_EQ(host.control(0x80, 6, 0x0100, 0, buffer), 1167u);
    EXPECT_EQ(presentCount(bus), 0u);
    // Removals come in the reverse order of the arrivals.
    EXPECT_THAT(takeAnnouncements(),
                ElementsAre(Pair(kRemoval, Record("usb#vid_1d2b&pid_2400&rev_0028#1-4#2", 0xFE0101)),
                            Pair(kRemoval, Record("usb#vid_1d2b&pid_2400&rev_0028#1-4#1", 0xFF0000)),
                            Pair(kRemoval, Record("usb#vid_1d2b&pid_2400&rev_0028#1-4#0", 0x010100)),
                            Pair(kRemoval, Record("usb#vid_1d2b&pid_2400&rev_0028#1-4#dev", 0x000000))));

    // At 999 ms the device is still gone. At the full second, update makes the bus announce the
    // DFU-mode device, product 0x2402, with its single interface of protocol 2.
    sleep(999ms);
    EXPECT_EQ(presentCount(bus), 0u);
    sleep(1ms);
    bus.update();
    EXPECT_THAT(takeAnnouncements(),
                ElementsAre(Pair(kArrival, Record("usb#vid_1d2b&pid_2402&rev_0028#1-4#dev", 0x000000)),
                            Pair(kArrival, Record("usb#vid_1d2b&pid_2402&rev_0028#1-4#0", 0xFE0102))));

    // The old handle stays dead although the device is back at the same place.
    EXPECT_EQ(host.control(0x80, 6, 0x0100, 0, buffer), 1167u);
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.productId(), 0x2402);
    EXPECT_EQ(host.serialNumber(), "MQ4D-000123");
    EXPECT_EQ(host.getState(), Dfu::dfuIdle);
    const auto status = host.getStatus();
    EXPECT_EQ(status.code, 0u);
    EXPECT_EQ(status.bStatus, Dfu::ok);
    EXPECT_EQ(status.bState, Dfu::dfuIdle);
}

TEST_F(Detach, RefusedDetachStallsAndTheDeviceStays)
{
    VirtualQ4DuoFaults faults;
    faults.refusesDetach = true;
    plug(faults);
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.detach(), 31u);
    // Ten seconds later the device still answers in normal mode, so the refusal leaves nothing
    // pending.
    sleep(10s);
    EXPECT_EQ(host.descriptor(1, 0, 18).size(), 18u);
    EXPECT_EQ(device->mode(now()), eOperatingMode::normal);
}

TEST_F(Detach, RuntimeInterfaceAnswersStatusAndRefusesDownloadRequests)
{
    plug();
    ASSERT_TRUE(host.open());
    const auto status = host.getStatus();
    EXPECT_EQ(status.code, 0u);
    EXPECT_EQ(status.bState, Dfu::appIdle);
    EXPECT_EQ(host.getState(), Dfu::appIdle);
    const std::uint8_t block[16] = {};
    // The runtime interface reports appIdle but stalls download and abort.
    EXPECT_EQ(host.download(0, block), 31u);
    EXPECT_EQ(host.abort(), 31u);
    // Addressed to another interface, a class request is nobody's.
    EXPECT_EQ(host.control(Dfu::requestTypeOut, Dfu::Detach, 0, 1, {}), 31u);
    EXPECT_EQ(device->mode(now()), eOperatingMode::normal);
}

TEST_F(Detach, DeviceThatCannotDetachItselfWaitsForAResetUntilItsDetachTimeout)
{
    VirtualQ4DuoFaults faults;
    faults.willDetach = false;
    plug(faults);

    ASSERT_TRUE(host.open());
    ASSERT_EQ(host.detach(), 0u);
    EXPECT_EQ(host.getState(), Dfu::appDetach);
    // The detach timeout is 255 ms. Once it runs out the device falls back to appIdle, and a later
    // reset does nothing.
    sleep(255ms);
    EXPECT_EQ(host.getState(), Dfu::appIdle);
    ASSERT_EQ(host.reset(), 0u); // too late: nothing happens
    EXPECT_EQ(host.getState(), Dfu::appIdle);

    ASSERT_EQ(host.detach(), 0u);
    // A reset 200 ms after the detach, inside the window, takes the device off the bus, so
    // getState has no answer. A second later the device is back in DFU mode.
    sleep(200ms);
    ASSERT_EQ(host.reset(), 0u);
    EXPECT_EQ(host.getState(), std::nullopt);
    sleep(1s);
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.productId(), 0x2402);
}

TEST_F(Detach, ResetInDfuModeWithoutAnImageBringsBackTheOldFirmware)
{
    VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    plug(faults);
    ASSERT_TRUE(host.open());
    // The first reset takes the device away, so a second one on the same handle gets 1167. With no
    // image received, the device returns as product 0x2400 at the old revision 0x0028 and counts
    // no update.
    ASSERT_EQ(host.reset(), 0u);
    EXPECT_EQ(host.reset(), 1167u);
    sleep(1s);
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.productId(), 0x2400);
    EXPECT_EQ(host.revision(), 0x0028);
    EXPECT_EQ(device->completedUpdates(), 0u);
}

} // namespace
} // namespace VQ::VirtualDevice::Testing
