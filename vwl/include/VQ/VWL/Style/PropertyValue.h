#pragma once
// One style value with its unit, as a declaration of a stylesheet gives it.
#include "VQ/VWL/Style/LazyPicture.h"
#include "VQ/VWL/Style/Property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace VQ::UIA {
class Font;
}

namespace VQ::VWL {

struct PropertyValue {
    struct tPoint {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const tPoint&) const = default;
    };

    // Readers test the alternative index, so the order is fixed: float,
    // colour (0xAARRGGBB), int, bool, text, font, point, picture. The parser
    // makes only the first five; the others are derived from declarations.
    using tValue = std::variant<float, std::uint32_t, std::int32_t, bool, std::string,
                                std::shared_ptr<UIA::Font>, tPoint, LazyPicture>;

    enum eAlternative : std::size_t {
        AltFloat = 0,
        AltColor = 1,
        AltInt = 2,
        AltBool = 3,
        AltText = 4,
        AltFont = 5,
        AltPoint = 6,
        AltPicture = 7,
    };

    tValue value = std::int32_t(0);
    Property::eUnit unit = Property::UnitNone;

    bool operator==(const PropertyValue&) const = default;
};

} // namespace VQ::VWL
