#pragma once
// Per widget: for each painting property the values of the matching
// selectors in index order, each with its state mask, so that painting picks
// by state without matching selectors again.
#include "VQ/VWL/Style/PropertyValue.h"
#include "VQ/VWL/Style/StyleState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace VQ::VWL {

enum ePaintProperty : int {
    PaintBackgroundColor = 0,
    PaintSelectionBackgroundColor,
    PaintForegroundColor,
    PaintSelectionForegroundColor,
    PaintDyeColor,
    PaintBackgroundBorderColor,
    PaintForegroundBorderColor,
    PaintBackgroundColorPalette,
    PaintSelectionBackgroundColorPalette,
    PaintForegroundColorPalette,
    PaintSelectionForegroundColorPalette,
    PaintDyeColorPalette,
    PaintBackgroundBorderColorPalette,
    PaintForegroundBorderColorPalette,
    PaintFont,
    PaintHorizontalAlignment,
    PaintVerticalAlignment,
    PaintPicture,
    PaintPictureIncludesMargin,
    PaintAnimationIndex,
    PaintDyeMaskPicture,
    PaintDyeMaskAnimationIndex,
    PaintPictureDisplacement,
    PaintTextDisplacement,
    kPaintPropertyCount,
};

inline constexpr int kColorSlotCount = 7;

std::string_view paintPropertyName(int property);
// The value alternative a candidate must hold.
std::size_t paintPropertyAlternative(int property);

struct StyleCache {
    struct tCandidate {
        StateMask mask;
        // Empty: "no", the property's none value.
        std::optional<PropertyValue> value;
    };

    std::array<std::vector<tCandidate>, kPaintPropertyCount> candidates;
    const void* styleSet = nullptr;
    std::uint64_t generation = 0;

    // The first candidate whose mask agrees; null when none does. *isNone is
    // set when that candidate was "no".
    const tCandidate* pick(int property, StyleStates states) const;
    void clear();
};

} // namespace VQ::VWL
