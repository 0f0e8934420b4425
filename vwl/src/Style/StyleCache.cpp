/*
 * Names each paint property, says which PropertyValue alternative it holds, and picks a property's
 * candidate for a widget's states from per-property lists.
 */
#include "VQ/VWL/Style/StyleCache.h"

#include <array>

namespace VQ::VWL {

namespace {

constexpr std::array<std::string_view, kPaintPropertyCount> kNames = {
    "background-color", "selection-background-color", "foreground-color", "selection-foreground-color",
    "dye-color", "background-border-color", "foreground-border-color", "background-color-palette",
    "selection-background-color-palette", "foreground-color-palette", "selection-foreground-color-palette",
    "dye-color-palette", "background-border-color-palette", "foreground-border-color-palette", "font",
    "horizontal-alignment", "vertical-alignment", "picture", "picture-includes-margin", "animation-index",
    "dye-mask-picture", "dye-mask-animation-index", "picture-displacement", "text-displacement",
};

} // namespace

// Out-of-range indices give an empty name.
std::string_view paintPropertyName(int property)
{
    return property >= 0 && property < kPaintPropertyCount ? kNames[property] : std::string_view();
}

// The first kColorSlotCount indices are colours and the next kColorSlotCount are their palette
// entries held as ints, matching the order of kNames. The rest are chosen by name and default to
// int, as the animation indices do. A negative index lands in the colour case.
std::size_t paintPropertyAlternative(int property)
{
    if (property < kColorSlotCount)
        return PropertyValue::AltColor;
    if (property < 2 * kColorSlotCount)
        return PropertyValue::AltInt;
    switch (property) {
    case PaintFont:
        return PropertyValue::AltFont;
    case PaintHorizontalAlignment:
    case PaintVerticalAlignment:
        return PropertyValue::AltText;
    case PaintPicture:
    case PaintDyeMaskPicture:
        return PropertyValue::AltPicture;
    case PaintPictureIncludesMargin:
        return PropertyValue::AltBool;
    case PaintPictureDisplacement:
    case PaintTextDisplacement:
        return PropertyValue::AltPoint;
    default:
        return PropertyValue::AltInt;
    }
}

// The first candidate whose mask agrees with the states wins, so list order sets priority. The
// result is null when none agrees or the index is out of range.
const StyleCache::tCandidate* StyleCache::pick(int property, StyleStates states) const
{
    if (property < 0 || property >= kPaintPropertyCount)
        return nullptr;
    for (const auto& candidate : candidates[property])
        if (candidate.mask.agrees(states))
            return &candidate;
    return nullptr;
}

void StyleCache::clear()
{
    for (auto& list : candidates)
        list.clear();
    styleSet = nullptr;
    generation = 0;
}

} // namespace VQ::VWL
