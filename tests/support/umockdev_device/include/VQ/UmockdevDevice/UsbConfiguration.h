#pragma once
// The interfaces and endpoints of a configuration descriptor, read as the
// kernel reads it: descriptor by descriptor in bLength steps, stopping at one
// that is too short or runs past the end.
#include <cstdint>
#include <span>
#include <vector>

namespace VQ::UmockdevDevice {

struct tUsbInterface {
    std::uint8_t number = 0;
    std::uint8_t alternateSetting = 0;
    std::uint8_t interfaceClass = 0;
    std::uint8_t subClass = 0;
    std::uint8_t protocol = 0;
    std::uint8_t nameIndex = 0;          // iInterface
    std::vector<std::uint8_t> endpoints; // addresses
};

struct tUsbConfiguration {
    std::uint8_t value = 0;              // bConfigurationValue
    std::uint8_t nameIndex = 0;          // iConfiguration
    std::vector<tUsbInterface> interfaces; // every alternate setting, in order
};

tUsbConfiguration parseUsbConfiguration(std::span<const std::uint8_t> bytes);

} // namespace VQ::UmockdevDevice
