#pragma once
// Which interface of a device a filter looks for. Filters and the catalog keep
// the number, not the enumeration: the numbers are part of the catalog data.
#include <cstdint>

namespace VQ::VHL2 {

enum class InterfaceType : std::uint32_t {
    GenericUsb = 0,          // the device itself
    VendorAudio = 1,         // a vendor audio driver's interface, by explicit GUID
    Hid = 2,
    VendorDriver = 3,        // a vendor driver's interface; the target's carries DFU
    VendorDriverChecked = 4, // like 3, but found devices are always checked against the ids
};

constexpr std::uint32_t typeCode(InterfaceType type) noexcept
{
    return static_cast<std::uint32_t>(type);
}

} // namespace VQ::VHL2
