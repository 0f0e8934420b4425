#pragma once
// What a style value's number or text stands for.
#include <cstdint>

namespace VQ::VWL {

class Property {
public:
    // Readers treat UnitNone and UnitPx alike wherever they take a pixel number.
    enum eUnit : std::uint32_t {
        UnitNone = 0,
        UnitPx = 1,
        UnitPercent = 2,
        UnitBool = 3,
        UnitUrl = 4,
        UnitText = 5,
        UnitColor = 6,
    };
};

} // namespace VQ::VWL
