#pragma once
// A 128-bit interface-class identifier in the platform's field layout, so that
// the catalog's class constants read the way they are usually written.
#include <cstdint>

namespace VQ::GP {

struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

} // namespace VQ::GP
