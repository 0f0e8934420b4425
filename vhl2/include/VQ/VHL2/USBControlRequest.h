#pragma once
#include <cstdint>

namespace VQ::VHL2 {

// One control transfer on endpoint 0, the argument of USBDevice::controlTransfer.
struct USBControlRequest {
    std::uint8_t requestType = 0;   // bmRequestType: bit 7 device-to-host, bits 5-6 type, bits 0-1 recipient
    std::uint8_t request = 0;       // bRequest
    std::uint16_t value = 0;        // wValue
    std::uint16_t index = 0;        // wIndex
    std::uint16_t length = 0;       // wLength: bytes in data
    std::uint8_t* data = nullptr;   // may be null
    std::uint32_t transferred = 0;  // out: bytes received; stays 0 for host-to-device requests

    bool deviceToHost() const { return (requestType & 0x80) != 0; }
};

} // namespace VQ::VHL2
