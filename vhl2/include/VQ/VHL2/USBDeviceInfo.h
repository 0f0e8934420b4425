#pragma once
// What an opened device reports about itself.
#include <cstdint>
#include <string>

namespace VQ::VHL2 {

struct USBDeviceInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t bcdDevice = 0;  // the firmware revision
    // UTF-8; empty when the device has none or it cannot be read.
    std::string manufacturer;
    std::string product;
    std::string serialNumber;

    friend bool operator==(const USBDeviceInfo&, const USBDeviceInfo&) = default;
};

} // namespace VQ::VHL2
