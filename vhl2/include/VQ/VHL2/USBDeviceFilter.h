#pragma once
// What to look for on the bus: an interface type, the ids and the interface
// class. A plain value; callers copy a catalog filter to change a field.
#include "VQ/GP/Guid.h"
#include "VQ/VHL2/FixedString.h"

#include <cstdint>

namespace VQ::VHL2 {

struct USBDeviceFilter {
    std::uint32_t type = 0;       // an InterfaceType number
    std::uint16_t vendorId = 0;   // 0: any
    std::uint16_t productId = 0;  // 0: any
    // A registry-form GUID or one of the GuidTokens.
    FixedString<40> guidText;
    // The class name under which the device is matched on macOS; carried along,
    // never consulted here.
    FixedString<56> platformClass;

    // A token gives its class; other text is parsed as a registry-form GUID.
    // Returns false, leaving guid untouched, when the text is neither.
    bool resolveInterfaceGuid(GP::Guid& guid) const;

    friend bool operator==(const USBDeviceFilter&, const USBDeviceFilter&) = default;
};

} // namespace VQ::VHL2
