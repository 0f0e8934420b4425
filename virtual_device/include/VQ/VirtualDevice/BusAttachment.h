#pragma once
// One device plugged into a place of the simulated bus. It keeps what was
// last announced about the device, and announces arrivals and removals as
// soon as anyone asking the bus notices them.
#include "VQ/VirtualDevice/HotplugRecords.h"
#include "VQ/VirtualDevice/VirtualUsbDevice.h"

#include "VQ/GP/DeviceNotificationListener.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VQ::VirtualDevice {

class BusAttachment {
public:
    BusAttachment(std::shared_ptr<VirtualUsbDevice> device, std::uint8_t busNumber, std::string portPath,
                  HotplugAnnounce announce);

    VirtualUsbDevice& device() const { return *m_device; }
    std::uint8_t busNumber() const { return m_busNumber; }
    const std::string& portPath() const { return m_portPath; }
    const std::string& location() const { return m_location; }

    // Announces what changed since the last call: the removal of the
    // enumeration that went away, the arrival of the one that came.
    void announceChanges(VirtualUsbDevice::time_point now);

private:
    using tRecord = GP::DeviceNotificationListener::tDeviceInterfaceRecord;

    const std::shared_ptr<VirtualUsbDevice> m_device;
    const std::uint8_t m_busNumber;
    const std::string m_portPath;
    const std::string m_location;
    const HotplugAnnounce m_announce;

    std::mutex m_mutex;
    VirtualUsbDevice::tPresence m_announced; // not present until announced
    std::vector<tRecord> m_arrived;          // what the last arrival announced
};

} // namespace VQ::VirtualDevice
