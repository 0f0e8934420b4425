#pragma once
// Behaviour of particular products that departs from DFU 1.1 and that the
// download accepts, keyed by vendor and product id.
#include <cstdint>

namespace VQ::VHL2 {

enum eDfuQuirk : std::uint32_t {
    dfuQuirkNone = 0,
    // Answers the empty final block with dfuIDLE, or refuses it while its
    // last status said dfuIDLE: the block counts as taken.
    dfuQuirkFinalBlockEndsInIdle = 1u << 0,
};

// The quirks of the product; dfuQuirkNone for every device not in the table.
std::uint32_t dfuQuirksOf(std::uint16_t vendorId, std::uint16_t productId);

} // namespace VQ::VHL2
