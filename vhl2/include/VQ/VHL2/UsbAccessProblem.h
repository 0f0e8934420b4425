#pragma once
// Why a device that is on the bus cannot be used: no permission to open it,
// or another program holds its interface. Telling this apart from "no device"
// is what lets the user fix it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace VQ::VHL2 {

struct tUsbAccessProblem {
    std::uint32_t code = 0;            // UsbErrorCode::accessDenied or UsbErrorCode::busy
    std::uint16_t productId = 0;
    std::string location;              // "<bus>-<port path>"
    std::string node;                  // the file the platform opens for it; empty when there is none
    std::vector<std::string> holders;  // other programs with that file open, "name (pid N)"; when known
};

// Each device on the bus with vendorId and one of productIds is opened and
// its DFU interface claimed, as an update would; the first that cannot be
// says why. Nothing when every such device can be used, or none is there.
std::optional<tUsbAccessProblem> findUnusableDevice(std::uint16_t vendorId,
                                                    std::span<const std::uint16_t> productIds);

// Every such device that cannot be used, in the bus's order.
std::vector<tUsbAccessProblem> findUnusableDevices(std::uint16_t vendorId, std::span<const std::uint16_t> productIds);

} // namespace VQ::VHL2
