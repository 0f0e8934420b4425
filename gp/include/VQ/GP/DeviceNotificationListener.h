#pragma once
// Receiver of device-change notifications. All calls arrive on the thread that
// initialised the notifications, while that thread holds the listener-list
// lock; a listener may add or remove listeners, itself included, from inside
// a call. A listener must remove itself before it is destroyed.
#include "VQ/GP/Guid.h"

#include <cstdint>
#include <string>

namespace VQ::GP {

class DeviceNotificationListener {
public:
    enum eChangeKind : int { Arrival = 0, Removal = 1 };

    // One device interface that arrived or went away. On this platform the
    // class GUID stays zero: the USB interface's class triple tells the kind
    // of interface instead. The path forms are those of UsbDevicePath.h.
    struct tDeviceInterfaceRecord {
        static constexpr std::uint32_t kDeviceInterfaceType = 5;

        std::uint32_t size = sizeof(tDeviceInterfaceRecord);
        std::uint32_t deviceType = kDeviceInterfaceType;
        std::uint32_t reserved = 0;
        Guid classGuid{};
        std::string devicePath; // UTF-8
        std::uint8_t interfaceClass = 0;
        std::uint8_t interfaceSubClass = 0;
        std::uint8_t interfaceProtocol = 0;

        friend bool operator==(const tDeviceInterfaceRecord&, const tDeviceInterfaceRecord&) = default;
    };

    virtual ~DeviceNotificationListener() = default;

    // Every arrival or removal except volumes, before the more specific call.
    virtual void onDeviceChange(eChangeKind kind);
    virtual void onDeviceInterfaceChange(eChangeKind kind, const tDeviceInterfaceRecord& record);
    // volume: a single upper-case drive letter (the letter form of a unit
    // mask) or, for block devices of this platform, the device node such as
    // "/dev/sdb1". NUL-terminated.
    virtual void onVolumeChange(eChangeKind kind, const char* volume);
};

} // namespace VQ::GP
