// Hot-plug through the platform base's udev monitor, unmodified: a watching
// factory hears the device leave on detach and come back in DFU mode, from
// the uevents the emulated kernel sends.
#include "EmulatedQ4Duo.h"

#include "VQ/GP/DeviceNotification.h"
#include "VQ/VHL2/DFUDevice.h"
#include "VQ/VHL2/DeviceCatalog.h"
#include "VQ/VHL2/InterfaceType.h"
#include "VQ/VHL2/USBDeviceFactory.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

namespace VQ::UsbKernelTesting {
namespace {

using namespace std::chrono_literals;
using Paths = std::vector<std::string>;

// Both paths name port 1-4; the normal enumeration has product id 2400 and the DFU one 2402, so
// each factory below should report only one of them.
const std::string runtimePath = "usb#vid_1d2b&pid_2400&rev_0028#1-4#2";
const std::string dfuPath = "usb#vid_1d2b&pid_2402&rev_0028#1-4#0";

VHL2::USBDeviceFilter targetFilter(std::uint16_t productId)
{
    // Takes the catalog's filter for 0x1D2B:0x2400 on the vendor driver interface and swaps only
    // the product id, so both factories match the same way apart from that id. The catalog must
    // hold that entry for the dereference to be valid.
    VHL2::USBDeviceFilter filter =
        *VHL2::DeviceCatalog::findFilter(0x1D2B, 0x2400, VHL2::typeCode(VHL2::InterfaceType::VendorDriver));
    filter.productId = productId;
    return filter;
}

struct tReports {
    void attachTo(VHL2::USBDeviceFactory& factory)
    {
        // Only the path is recorded. The first callback is for arrivals, the second for removals,
        // and the filter argument is ignored.
        factory.setCallbacks([this](const auto& handle, const auto&) { arrived.push_back(handle.path()); },
                             [this](const auto& handle, const auto&) { removed.push_back(handle.path()); });
    }
    Paths arrived;
    Paths removed;
};

// Runs the event loop's part: waits on the monitor and delivers, until done
// or the limit.
template <typename Done>
bool deliverUntil(Done done, std::chrono::milliseconds limit)
{
    // Done is checked before any waiting, so a condition already met returns true at once. The 50
    // ms poll bounds how long a quiet monitor can hold the loop past the deadline, and dispatching
    // after every poll, even one that timed out, does no harm.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd fd{GP::notificationFd(), POLLIN, 0};
        poll(&fd, 1, 50);
        GP::dispatchNotifications();
    }
    return true;
}

TEST(HotplugOnKernel, AWatchingFactoryHearsTheDeviceLeaveAndComeBackInDfuMode)
{
    EmulatedQ4Duo q4;
    ASSERT_TRUE(GP::initNotifications());
    // The destructor pairs the init above with exitNotifications even when a later ASSERT returns
    // early.
    struct tExit {
        ~tExit() { GP::exitNotifications(); }
    } exitNotifications;

    VHL2::USBDeviceFactory normal, dfuMode;
    tReports normalReports, dfuReports;
    normalReports.attachTo(normal);
    dfuReports.attachTo(dfuMode);
    ASSERT_TRUE(normal.start(targetFilter(0x2400), true));
    ASSERT_TRUE(dfuMode.start(targetFilter(0x2402), true));
    // The device is already plugged in, so starting the factory reports it without any dispatch.
    EXPECT_EQ(normalReports.arrived, Paths{runtimePath}) << "found when started";

    {
        VHL2::DFUDevice device;
        ASSERT_TRUE(device.openDfuCapable(VHL2::USBDeviceOSHandle(runtimePath)));
        ASSERT_TRUE(device.detach());
    }
    // Events reach the callbacks only while deliverUntil pumps them on this thread.
    EXPECT_TRUE(deliverUntil([&] { return !normalReports.removed.empty(); }, 3s));
    EXPECT_EQ(normalReports.removed, Paths{runtimePath});
    EXPECT_TRUE(deliverUntil([&] { return !dfuReports.arrived.empty(); }, 5s));
    EXPECT_EQ(dfuReports.arrived, Paths{dfuPath});
    // The normal factory's filter has product id 0x2400, so the DFU-mode arrival must not show up
    // there.
    EXPECT_EQ(normalReports.arrived, Paths{runtimePath}) << "nothing else arrived";
}

} // namespace
} // namespace VQ::UsbKernelTesting
