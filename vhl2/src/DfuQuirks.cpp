/*
 * Looks up DFU quirk flags for a vendor and product id in a constant table, ORing together the
 * flags of every row that matches.
 */
#include "src/DfuQuirks.h"

#include "VQ/VHL2/TargetDevice.h"

#include <array>

namespace VQ::VHL2 {

namespace {

struct tQuirkRow {
    std::uint16_t vendorId;
    std::uint16_t productId;     // compared under productMask
    std::uint16_t productMask;
    std::uint32_t quirks;
};

constexpr std::array kQuirkTable{
    // The whole target family, in either mode.
    tQuirkRow{TargetDevice::vendorId, TargetDevice::productId, TargetDevice::familyMask,
              dfuQuirkFinalBlockEndsInIdle},
};

} // namespace

std::uint32_t dfuQuirksOf(std::uint16_t vendorId, std::uint16_t productId)
{
    std::uint32_t quirks = dfuQuirkNone;
    for (const tQuirkRow& row : kQuirkTable) {
        // The vendor must match exactly, while the product id is masked before it is compared with
        // the row's productId, so one row can cover several ids.
        if (row.vendorId == vendorId && (productId & row.productMask) == row.productId)
            quirks |= row.quirks;
    }
    return quirks;
}

} // namespace VQ::VHL2
