#pragma once
// The text that names one USB device interface (or the device itself) on this
// platform. It carries the ids in the groups that the path identity reader of
// the device layer looks for:
//
//   usb#vid_1d2b&pid_2400&rev_0028#1-1.4#0     interface 0 of the device at bus 1, ports 1.4
//   usb#vid_1d2b&pid_2400&rev_0028#1-1.4#dev   the device itself
//
// Ids are four lower-case hex digits; the location is "<bus>-<ports joined by
// '.'>" as in sysfs ("<bus>-0" for a root hub); the interface number is decimal.
// The device layer's enumeration and the notifications both build paths here,
// so the two always agree.
#include "VQ/GP/DeviceNotificationListener.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace VQ::GP {

struct UsbDevicePathParts {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t bcdDevice = 0;
    std::string location;                          // "1-1.4"
    std::optional<std::uint8_t> interfaceNumber;   // none: the device itself

    friend bool operator==(const UsbDevicePathParts&, const UsbDevicePathParts&) = default;
};

std::string formatUsbDevicePath(const UsbDevicePathParts& parts);

// "<bus>-<p1>.<p2>..." from a bus number and the port chain; no ports gives
// the root hub's "<bus>-0".
std::string usbLocation(std::uint8_t bus, std::span<const std::uint8_t> ports);

// The udev properties of a "usb" event that the path is built from. They are
// all present in removal events too, when sysfs has already gone.
struct UsbUeventProperties {
    std::string_view devType;   // DEVTYPE: "usb_device" or "usb_interface"
    std::string_view devPath;   // DEVPATH: ends in "1-1.4" or "1-1.4:1.0" ("usb1" for a root hub)
    std::string_view product;   // PRODUCT: "1d2b/2400/28", hex, unpadded
    std::string_view type;      // TYPE: the device's class triple, decimal (devices)
    std::string_view interface; // INTERFACE: "254/1/2", decimal (interfaces)
};

// The record announced for such an event; nothing for other device types and
// for malformed properties.
std::optional<DeviceNotificationListener::tDeviceInterfaceRecord>
deviceInterfaceRecordFromUevent(const UsbUeventProperties& properties);

} // namespace VQ::GP
