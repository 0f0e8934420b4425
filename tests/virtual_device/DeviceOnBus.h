#pragma once
// The fixture of the virtual device tests: a virtual clock, a simulated bus
// that records its hot-plug announcements, one device at "1-4" and a raw
// host on the bus.
#include "RawHost.h"
#include "VQ/VirtualDevice/SimulatedUsbBus.h"
#include "VQ/VirtualDevice/VirtualQ4Duo.h"

#include "VQ/GP/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace VQ::VirtualDevice::Testing {

inline constexpr std::size_t kImageSize = 357632;

// A deterministic image that shows misplaced or repeated blocks.
inline std::vector<std::uint8_t> testImage(std::size_t size = kImageSize)
{
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 12));
    return image;
}

// A device alone on a bus of its own, for tables of cases.
struct SoloDevice {
    explicit SoloDevice(VirtualQ4DuoFaults faults = {}, VirtualQ4DuoProfile profile = {})
        : device(std::make_shared<VirtualQ4Duo>(std::move(profile), std::move(faults)))
    {
        bus.attach(device, 1, "4");
    }

    SimulatedUsbBus bus{HotplugAnnounce{}};
    std::shared_ptr<VirtualQ4Duo> device;
    RawHost host{bus};
};

class DeviceOnBus : public ::testing::Test {
protected:
    using tAnnouncement = std::pair<GP::DeviceNotificationListener::eChangeKind,
                                    GP::DeviceNotificationListener::tDeviceInterfaceRecord>;

    void plug(VirtualQ4DuoFaults faults = {}, VirtualQ4DuoProfile profile = {})
    {
        device = std::make_shared<VirtualQ4Duo>(std::move(profile), std::move(faults));
        ASSERT_TRUE(bus.attach(device, 1, "4"));
    }

    GP::Clock::time_point now() const { return clock.now(); }
    void sleep(GP::Clock::duration d) { clock.sleepFor(d); }

    std::vector<tAnnouncement> takeAnnouncements()
    {
        std::lock_guard lock(announcedMutex);
        return std::exchange(announced, {});
    }

    GP::VirtualClock clock;
    GP::ScopedClock scopedClock{clock};
    std::mutex announcedMutex;
    std::vector<tAnnouncement> announced;
    SimulatedUsbBus bus{[this](auto kind, auto record) {
        std::lock_guard lock(announcedMutex);
        announced.emplace_back(kind, std::move(record));
    }};
    std::shared_ptr<VirtualQ4Duo> device;
    RawHost host{bus};
};

} // namespace VQ::VirtualDevice::Testing
