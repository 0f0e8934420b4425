#pragma once
#include "VQ/VHL2/DfuProtocol.h"

#include <array>
#include <cstdint>

namespace VQ::VHL2 {

// The six-byte DFU status record (DFU_GETSTATUS), also the out-record of
// DFUDevice::download, which stores its own failure codes in bStatus.
struct DFUStatus {
    std::uint8_t bStatus = 0;
    std::array<std::uint8_t, 3> bwPollTimeout{};   // milliseconds, 24-bit little-endian
    std::uint8_t bState = 0;
    std::uint8_t iString = 0;

    std::uint32_t pollTimeoutMs() const
    {
        return bwPollTimeout[0] | bwPollTimeout[1] << 8 | std::uint32_t(bwPollTimeout[2]) << 16;
    }
};
static_assert(sizeof(DFUStatus) == 6);

// bStatus values of our own (the device's are those of DFU 1.1).
namespace DfuResult {
inline constexpr std::uint8_t noImage = 1;
inline constexpr std::uint8_t notInDfuMode = 3;
inline constexpr std::uint8_t failed = 14;
// Ended between blocks on request; no DFU 1.1 device reports this value.
inline constexpr std::uint8_t stopped = 0x80;
} // namespace DfuResult

} // namespace VQ::VHL2
