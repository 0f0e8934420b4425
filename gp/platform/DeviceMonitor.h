#pragma once
// The platform's source of device arrivals and removals (udev on Linux), and
// the change records that the notification queue carries.
#include "VQ/GP/DeviceNotificationListener.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace VQ::GP::platform {

struct InterfaceChange {
    DeviceNotificationListener::eChangeKind kind;
    DeviceNotificationListener::tDeviceInterfaceRecord record;
};
struct VolumeUnitsChange {
    DeviceNotificationListener::eChangeKind kind;
    std::uint32_t unitMask;
};
struct VolumeNameChange {
    DeviceNotificationListener::eChangeKind kind;
    std::string volume;
};
struct OtherDeviceChange {
    DeviceNotificationListener::eChangeKind kind;
};
using DeviceChange = std::variant<InterfaceChange, VolumeUnitsChange, VolumeNameChange, OtherDeviceChange>;

class DeviceMonitor {
public:
    // Nothing when the platform refuses a monitor.
    static std::unique_ptr<DeviceMonitor> open();

    virtual ~DeviceMonitor() = default;
    // Readable while changes wait.
    virtual int fd() const = 0;
    // Every change waiting now, oldest first; never blocks.
    virtual std::vector<DeviceChange> receive() = 0;
};

} // namespace VQ::GP::platform
