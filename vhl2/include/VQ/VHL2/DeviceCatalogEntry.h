#pragma once
// One product in the device catalog: its names and the interfaces through
// which it can be reached.
#include "VQ/VHL2/USBDeviceFilter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VQ::VHL2 {

struct DeviceCatalogEntry {
    // Opaque to this layer: stored and passed on unchanged.
    struct tAttrGroupA {
        std::uint32_t a = 0xFF;
        std::uint16_t b = 0;
    };
    struct tAttrGroupB {
        std::uint16_t a = 0;
        std::uint8_t b = 0xFF;
        std::uint32_t c = 0;
        std::uint8_t d = 0;
    };

    // Display name, short lower-case tag, upper-case tag or hardware code,
    // optionally the hardware code.
    std::vector<std::string> names;
    // Process-wide constants. The first filter's vendorId is the product's vendor.
    std::vector<const USBDeviceFilter*> filters;
    std::uint16_t productId = 0;  // 0 in group rows, which no lookup finds
    std::uint8_t attrByteA = 0;
    std::uint8_t attrByteB = 0;
    // Report layout, for other users of the catalog; may be null.
    const char* descriptorSummary = nullptr;
    tAttrGroupA attrGroupA;
    tAttrGroupB attrGroupB;
};

} // namespace VQ::VHL2
