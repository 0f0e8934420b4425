/*
 * Reads the parts of a configuration descriptor set that the emulation needs. These are the
 * configuration value and string index, and, for each interface descriptor, its number, setting,
 * class triple, string index and the endpoint addresses that follow it. Input that does not start
 * with a configuration descriptor of at least nine bytes yields an empty result.
 */
#include "VQ/UmockdevDevice/UsbConfiguration.h"

namespace VQ::UmockdevDevice {

namespace {

constexpr std::uint8_t kConfigurationType = 2;
constexpr std::uint8_t kInterfaceType = 4;
constexpr std::uint8_t kEndpointType = 5;

} // namespace

tUsbConfiguration parseUsbConfiguration(std::span<const std::uint8_t> bytes)
{
    tUsbConfiguration config;
    if (bytes.size() < 9 || bytes[1] != kConfigurationType)
        return config;
    config.value = bytes[5];
    config.nameIndex = bytes[6];
    // The walk starts after the configuration descriptor's own bLength. A length below 2, or one
    // running past the end, stops the walk and keeps what was read.
    for (std::size_t pos = bytes[0]; pos + 2 <= bytes.size();) {
        const std::uint8_t length = bytes[pos];
        if (length < 2 || pos + length > bytes.size())
            break;
        const auto d = bytes.subspan(pos, length);
        // Endpoints that come before any interface descriptor are dropped. An interface's
        // endpoints are counted from the descriptors that follow it, not from its own count byte.
        if (d[1] == kInterfaceType && length >= 9)
            config.interfaces.push_back({d[2], d[3], d[5], d[6], d[7], d[8], {}});
        else if (d[1] == kEndpointType && length >= 7 && !config.interfaces.empty())
            config.interfaces.back().endpoints.push_back(d[2]);
        pos += length;
    }
    return config;
}

} // namespace VQ::UmockdevDevice
