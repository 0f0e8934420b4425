/*
 * Turns a StyleParser2's output into one-line strings that test tables can compare directly. The
 * describe overloads nest: a rule prints its selectors and declarations, a selector prints its
 * simple selectors joined by their relations, and a value prints its alternative and unit.
 * describeRules and messagesOf read a parser after a parse, and BytesStream feeds fixed bytes to
 * processStream.
 */
#pragma once
// Short texts for parser output, so that test tables compare one line each.
#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/Stream.h"
#include "VQ/VWL/Style/StyleParser2.h"

#include <cstdio>
#include <string>
#include <vector>

namespace VQ::VWL::StyleTest {

// "*" prints as the empty type it is stored as; relations print as " " and " :: ".
inline std::string describe(const SimpleSelector& simple)
{
    // Parts always print in the order type, class, id, attributes, states, whatever order the text
    // had. An empty class or id adds nothing.
    std::string text = simple.type;
    if (!simple.style.empty())
        text += "." + simple.style;
    if (!simple.id.empty())
        text += "#" + simple.id;
    for (const auto& attribute : simple.attributes)
        text += "[" + attribute.name + attribute.op + attribute.value + "]";
    for (const auto& state : simple.states)
        text += (state.negated ? ":!" : ":") + state.name;
    return text;
}

inline std::string describe(const StyleSelector& selector)
{
    std::string text;
    for (std::size_t i = 0; i < selector.simpleSelectors.size(); ++i) {
        if (i > 0)
            text += selector.relations.at(i - 1) == StyleSelector::RelationChild ? " :: " : " ";
        text += describe(selector.simpleSelectors[i]);
    }
    return text;
}

inline std::string describe(const PropertyValue& value)
{
    // Indexed by the value's unit: entry 1 adds " px" and entry 2 adds " %". A unit above
    // UnitColor prints " unit?" instead of reading the table.
    static const char* const units[] = {"", " px", " %", "", "", "", ""};
    const std::string unit = value.unit <= Property::UnitColor ? units[value.unit] : " unit?";
    char buffer[64];
    switch (value.value.index()) {
    case PropertyValue::AltFloat:
        // %g keeps six significant digits, so 2147483648 reads as "2.14748e+09".
        std::snprintf(buffer, sizeof buffer, "float %g", double(std::get<float>(value.value)));
        return buffer + unit;
    case PropertyValue::AltColor:
        // Eight hex digits with the alpha in the top byte, e.g. rgba(16, 35, 49, 230) prints
        // 0xE6102331.
        std::snprintf(buffer, sizeof buffer, "color 0x%08X", std::get<std::uint32_t>(value.value));
        // A marker ending in "?" shows a unit that does not fit the alternative, so such a
        // mismatch fails the comparison visibly.
        return buffer + std::string(value.unit == Property::UnitColor ? "" : " unit?");
    case PropertyValue::AltInt:
        return "int " + std::to_string(std::get<std::int32_t>(value.value)) + unit;
    case PropertyValue::AltBool:
        return std::string(std::get<bool>(value.value) ? "true" : "false")
               + (value.unit == Property::UnitBool ? "" : " unit?");
    case PropertyValue::AltText:
        return (value.unit == Property::UnitUrl ? "url " : value.unit == Property::UnitText ? "text " : "string? ")
               + std::get<std::string>(value.value);
    default:
        // Any other alternative, such as font, point or picture, has no text form here.
        return "derived?";
    }
}

// "selector, selector { property: value; ... }"
inline std::string describe(const StyleRule& rule)
{
    std::string text;
    for (std::size_t i = 0; i < rule.selectors.size(); ++i)
        text += (i ? ", " : "") + describe(rule.selectors[i]);
    text += " {";
    for (const auto& declaration : rule.declarations)
        text += " " + declaration.property + ": " + describe(declaration.value) + ";";
    return text + " }";
}

inline std::vector<std::string> describeRules(const StyleParser2& parser)
{
    std::vector<std::string> rules;
    for (const auto& rule : parser.rules())
        rules.push_back(describe(rule));
    return rules;
}

// The messages of one sheet, in line order.
inline std::vector<std::string> messagesOf(const StyleParser2& parser,
                                           const std::string& sheet = std::string(StyleParser2::kStringSheetName))
{
    std::vector<std::string> messages;
    // errors() maps a sheet name to its (line, message) pairs. A sheet with no entry gives an
    // empty list.
    const auto found = parser.errors().find(sheet);
    if (found != parser.errors().end()) {
        for (const auto& [line, message] : found->second)
            messages.push_back(std::to_string(line) + ": " + message);
    }
    return messages;
}

// A stream over bytes the caller keeps alive.
class BytesStream : public GP::Stream {
public:
    // The storage is opened read-only over the bytes in the body, after the base stream has been
    // given its address.
    explicit BytesStream(const std::string& bytes) : GP::Stream(&m_storage)
    {
        m_storage.openReadOnly(bytes.data(), bytes.size());
    }

private:
    GP::MemoryStorage m_storage;
};

} // namespace VQ::VWL::StyleTest
