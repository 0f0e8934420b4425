#pragma once
// The built-in table of the maker's products. It never changes once built and
// needs no lock.
#include "VQ/VHL2/DeviceCatalogEntry.h"
#include "VQ/VHL2/USBDeviceFilter.h"

#include <cstdint>
#include <span>
#include <vector>

namespace VQ::VHL2 {

class DeviceCatalog {
public:
    // Group rows first, then one row per product. Built on first use.
    static const std::vector<DeviceCatalogEntry>& entries();

    // The first row whose productId is exactly productId and whose vendor is
    // vendorId gives its first filter (type 0) or its first filter of that
    // type; a row without that type lets the search go on. Null when either id
    // is 0 or no row yields a filter. Product ids are not masked: that is the
    // caller's business.
    static const USBDeviceFilter* findFilter(std::uint16_t vendorId, std::uint16_t productId,
                                             std::uint32_t type);
    // The same without the vendor test.
    static const USBDeviceFilter* findFilterByProduct(std::uint16_t productId, std::uint32_t type);

    // The same rules over any table.
    static const USBDeviceFilter* findFilter(std::span<const DeviceCatalogEntry> rows,
                                             std::uint16_t vendorId, std::uint16_t productId,
                                             std::uint32_t type);
    static const USBDeviceFilter* findFilterByProduct(std::span<const DeviceCatalogEntry> rows,
                                                      std::uint16_t productId, std::uint32_t type);
};

} // namespace VQ::VHL2
