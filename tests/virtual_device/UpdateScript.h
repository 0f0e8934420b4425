#pragma once
// A whole update as a careful DFU 1.1 host runs it over raw requests: detach,
// find the DFU-mode device, download with status polling, manifest, and find
// the device again. After a failure in DFU mode it aborts and resets the
// device, as a user's retry would need, and still records what comes back.
#include "RawHost.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace VQ::VirtualDevice::Testing {

struct tUpdateOutcome {
    std::string failedAt;     // empty when the download went through
    std::uint32_t code = 0;   // bus code of the request that failed
    std::uint8_t bStatus = 0; // the device's bStatus when it reported dfuERROR
    std::optional<std::string> dfuModeSerial;
    unsigned busyPolls = 0;
    // The device in normal operation at the end; 0 when it did not come back.
    std::uint16_t productId = 0;
    std::uint16_t revision = 0;
    std::optional<std::string> serial;
};

tUpdateOutcome runUpdate(RawHost& host, std::span<const std::uint8_t> image);

} // namespace VQ::VirtualDevice::Testing
