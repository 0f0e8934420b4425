#pragma once
// A control transfer as a device sees it: the setup stage, and how the device
// ended the request.
#include <algorithm>
#include <cstdint>
#include <span>

namespace VQ::VirtualDevice {

struct UsbSetup {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;

    bool deviceToHost() const { return (requestType & 0x80) != 0; }
};

enum class eTransferOutcome {
    completed,    // data stage (if any) and status stage done
    stalled,      // the device answered with STALL
    noResponse,   // the device never finishes the request: the host times out
    disconnected, // the device dropped off the bus during the request
};

struct ControlTransferResult {
    eTransferOutcome outcome = eTransferOutcome::completed;
    std::uint16_t transferred = 0; // bytes of the data stage, either direction

    static ControlTransferResult completed(std::uint16_t bytes = 0) { return {eTransferOutcome::completed, bytes}; }
    static ControlTransferResult stalled() { return {eTransferOutcome::stalled, 0}; }
};

// The device's answer to a request that reads: as much of bytes as the host
// asked for.
inline ControlTransferResult answer(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> data)
{
    const std::size_t n = std::min(bytes.size(), data.size());
    std::copy_n(bytes.begin(), n, data.begin());
    return ControlTransferResult::completed(static_cast<std::uint16_t>(n));
}

} // namespace VQ::VirtualDevice
