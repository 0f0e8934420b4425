#pragma once
// A selector of a stylesheet rule ready for matching: names interned, states
// folded into a mask, ancestors nearest first.
#include "VQ/VWL/Style/InternedName.h"
#include "VQ/VWL/Style/StyleSelector.h"
#include "VQ/VWL/Style/StyleState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VQ::VWL {

class Widget;

struct CompiledSimpleSelector {
    struct tAttrTest {
        std::string op;
        std::string value;
    };
    struct tAttribute {
        InternedName name;
        std::vector<tAttrTest> tests;
    };

    // "none" for "*" or when absent.
    InternedName type;
    InternedName style;
    InternedName id;
    std::vector<tAttribute> attributes;
    int attributeCount = 0;

    static CompiledSimpleSelector compile(const SimpleSelector& simple);
    std::uint32_t specificity() const;
    // Type, style, id and attributes; no states.
    bool matches(const Widget& widget) const;
};

struct CompiledSelector {
    struct tAncestor {
        CompiledSimpleSelector selector;
        // The relation to the selector on its right was "::".
        bool child = false;
    };

    CompiledSimpleSelector subject;
    StateMask stateMask;
    std::vector<tAncestor> ancestors;
    std::uint32_t specificity = 0;
    std::string sheet;
    int line = 0;

    static std::shared_ptr<const CompiledSelector> compile(const StyleSelector& selector, const std::string& sheet,
                                                           int line);
    // Everything but the states.
    bool matchesIgnoringStates(const Widget& widget) const;
    bool matches(const Widget& widget) const;

private:
    bool ancestorsMatch(const Widget& widget) const;
};

// Whether one attribute test holds for a widget's value.
bool attributeTestHolds(const std::string& op, const std::string& testValue, const std::string& widgetValue);

} // namespace VQ::VWL
