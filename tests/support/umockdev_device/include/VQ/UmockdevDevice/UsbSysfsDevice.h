#pragma once
// What the kernel shows of one enumerated USB device: its sysfs directory
// (attributes, the binary "descriptors" file) and the properties its uevents
// carry, for the device and for each interface of its active configuration.
// Pure data, built from the descriptors the device gave at enumeration.
#include "VQ/VirtualDevice/VirtualUsbDevice.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VQ::UmockdevDevice {

struct tSysfsNode {
    using tPairs = std::vector<std::pair<std::string, std::string>>;

    std::string name;       // "1-4", "1-4:1.2", "usb1"
    tPairs attributes;      // text attributes, each ending in a newline
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> binaryAttributes;
    tPairs properties;      // what its uevents carry, besides ACTION and DEVPATH
};

// The strings the kernel reads from the device while enumerating it; empty
// when the device has none.
struct tDeviceStrings {
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    std::map<std::uint8_t, std::string> byIndex; // iInterface and the like
};

struct tSysfsDevice {
    tSysfsNode device;
    std::vector<tSysfsNode> interfaces; // active configuration, alternate setting 0
    std::string devnode;                // "/dev/bus/usb/001/002"
};

// "/dev/bus/usb/BBB/DDD".
std::string usbDevnode(std::uint8_t busNumber, std::uint8_t address);

tSysfsDevice sysfsDevice(const VirtualDevice::VirtualUsbDevice::tDescription& description,
                         const tDeviceStrings& strings, std::uint8_t busNumber, const std::string& portPath,
                         std::uint8_t address);

// The bus's root hub: address 1, with no device behind its node.
tSysfsDevice sysfsRootHub(std::uint8_t busNumber);

// UTF-8 text of a string descriptor (UTF-16LE after its 2-byte header), as
// the kernel turns it into a sysfs attribute.
std::string stringDescriptorText(const std::vector<std::uint8_t>& descriptor);

} // namespace VQ::UmockdevDevice
