#pragma once
// The ids of the device this program updates, beside the catalog row that
// carries them. Products of one family share the id's upper twelve bits; the
// same product in DFU mode answers with the family id plus 2.
#include <cstdint>

namespace VQ::VHL2::TargetDevice {

inline constexpr std::uint16_t vendorId = 0x1D2B;
inline constexpr std::uint16_t productId = 0x2400;   // in normal operation
inline constexpr std::uint16_t familyMask = 0xFFF0;
inline constexpr std::uint16_t dfuModeOffset = 2;

constexpr std::uint16_t familyOf(std::uint16_t product)
{
    return std::uint16_t(product & familyMask);
}

constexpr std::uint16_t dfuModeProductOf(std::uint16_t product)
{
    return std::uint16_t(familyOf(product) + dfuModeOffset);
}

inline constexpr std::uint16_t dfuModeProductId = dfuModeProductOf(productId);

} // namespace VQ::VHL2::TargetDevice
