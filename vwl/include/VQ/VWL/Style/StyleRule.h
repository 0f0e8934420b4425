#pragma once
// A rule of a stylesheet: its selectors and its declarations, with where it
// was written.
#include "VQ/VWL/Style/PropertyValue.h"
#include "VQ/VWL/Style/StyleSelector.h"

#include <string>
#include <vector>

namespace VQ::VWL {

struct StyleDeclaration {
    std::string property;
    PropertyValue value;

    bool operator==(const StyleDeclaration&) const = default;
};

struct StyleRule {
    // One per comma-separated alternative.
    std::vector<StyleSelector> selectors;
    // In text order.
    std::vector<StyleDeclaration> declarations;
    // File path, resource name or "(StyleParser2::processString)".
    std::string sheet;
    int line = 0;
};

} // namespace VQ::VWL
