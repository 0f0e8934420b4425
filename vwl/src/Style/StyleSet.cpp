/*
 * Builds a per-property index of styled values from parsed rules and answers which value applies
 * to a given widget. build compiles each rule's selectors once and inserts every declaration under
 * each selector. Some declarations (font, image, dye mask, slicing margins, offsets) are then
 * gathered per rule into tDerivedParts and indexed again as composite properties: a resolved font,
 * lazy pictures and displacement points. Each property's entries stay sorted by falling
 * specificity, so lookup returns the first entry whose selector matches the widget's states and
 * the widget itself. loadString parses text with a fresh StyleParser2 and rebuilds the index only
 * when parsing succeeds.
 */
#include "VQ/VWL/Style/StyleSet.h"

#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleParser2.h"
#include "VQ/VWL/Widget/Widget.h"

#include "VQ/UIA/Font/Font.h"

#include <algorithm>
#include <limits>

namespace VQ::VWL {

// The :down and :over rules change only the background colour, so every other property comes from
// the * rule.
const char* const kDefaultStylesheet = "* { background-color: rgb(192, 192, 192); "
                                       "background-border-color: rgb(128, 128, 128); "
                                       "foreground-color: rgb(0, 0, 0); }\n"
                                       "*:down { background-color: rgb(176, 176, 176); }\n"
                                       "*:over { background-color: rgb(208, 208, 208); }\n"
                                       "Bar { background-color: rgb(32, 32, 32); }\n";

namespace {

// An empty list that entries returns by reference for properties with no entry, so that a lookup
// never adds to the index.
const StyleSet::tEntries kNoEntries;

// Accepts an integer that is unitless or in px; any other unit gives null, so the property is
// ignored by take.
const std::int32_t* pixelInt(const PropertyValue& value)
{
    const auto* i = std::get_if<std::int32_t>(&value.value);
    return i && (value.unit == Property::UnitNone || value.unit == Property::UnitPx) ? i : nullptr;
}

const std::string* textOf(const PropertyValue& value)
{
    return std::get_if<std::string>(&value.value);
}

// The parts of one rule that combine into derived properties.
struct tDerivedParts {
    // Starts from the defaults so that wantsFont can tell whether the rule changed anything.
    FontDescription font = FontDescription::defaults();
    bool fontNamed = false;
    bool fontResourceGiven = false;

    std::string image;
    std::string dyeMask;
    std::int32_t animations = 0;
    std::int32_t dyeMaskAnimations = 0;
    // -1 means the margin was not given; pictureRequest turns that into no slicing on that axis.
    std::int32_t fixedTop = -1, fixedBottom = -1, fixedLeft = -1, fixedRight = -1;

    bool pictureDisplacement = false;
    PropertyValue::tPoint pictureOffset;
    bool textDisplacement = false;
    PropertyValue::tPoint textOffset;

    // Declarations are taken in rule order, so a later one overrides an earlier one. font-style is
    // the exception: it only adds flags, so bold and then italic sets both. "fixed" sets all four
    // margins, and a fixed-top placed before it is overwritten by it. font-name (a url) and
    // font-family (text) both set the name and differ only in FlagNamedByFamily, so the last one
    // wins.
    void take(const std::string& name, const PropertyValue& value)
    {
        const std::int32_t* px = pixelInt(value);
        const std::int32_t* plain =
            value.unit == Property::UnitNone ? std::get_if<std::int32_t>(&value.value) : nullptr;
        const std::string* text = textOf(value);
        if (name == "font-size" && px) {
            font.size = *px;
        } else if (name == "font-hinting" && std::holds_alternative<bool>(value.value)) {
            font.flags = std::get<bool>(value.value) ? (font.flags | UIA::Font::FlagHinting)
                                                     : (font.flags & ~UIA::Font::FlagHinting);
        } else if (name == "font-style" && text) {
            if (*text == "bold")
                font.flags |= UIA::Font::FlagBold;
            else if (*text == "italic")
                font.flags |= UIA::Font::FlagItalic;
            else if (*text == "underline")
                font.flags |= UIA::Font::FlagUnderline;
        } else if (name == "font-resid" && plain) {
            font.resourceId = *plain;
            fontResourceGiven = true;
        } else if (name == "font-name" && text && value.unit == Property::UnitUrl) {
            font.name = *text;
            font.flags &= ~UIA::Font::FlagNamedByFamily;
            fontNamed = true;
        } else if (name == "font-family" && text && value.unit == Property::UnitText) {
            font.name = *text;
            font.flags |= UIA::Font::FlagNamedByFamily;
            fontNamed = true;
        } else if (name == "image" && text && value.unit == Property::UnitUrl) {
            image = *text;
        } else if (name == "dye-mask" && text && value.unit == Property::UnitUrl) {
            dyeMask = *text;
        } else if (name == "animations" && plain) {
            animations = *plain;
        } else if (name == "dye-mask-animations" && plain) {
            dyeMaskAnimations = *plain;
        } else if (name == "fixed" && px) {
            fixedTop = fixedBottom = fixedLeft = fixedRight = *px;
        } else if (name == "fixed-top" && px) {
            fixedTop = *px;
        } else if (name == "fixed-bottom" && px) {
            fixedBottom = *px;
        } else if (name == "fixed-left" && px) {
            fixedLeft = *px;
        } else if (name == "fixed-right" && px) {
            fixedRight = *px;
        } else if (name == "relative-left" && px) {
            pictureDisplacement = true;
            pictureOffset.x = *px;
        } else if (name == "relative-top" && px) {
            pictureDisplacement = true;
            pictureOffset.y = *px;
        } else if (name == "foreground-relative-left" && px) {
            textDisplacement = true;
            textOffset.x = *px;
        } else if (name == "foreground-relative-top" && px) {
            textDisplacement = true;
            textOffset.y = *px;
        }
    }

    // Slicing is enabled per axis when either margin on it was given. For example, fixed-top 4
    // alone gives top-bottom slicing with margins 4 and 0, and no left-right slicing. Negative
    // frame counts become 0.
    PictureRequest pictureRequest(std::int32_t frames) const
    {
        PictureRequest request;
        request.frameCount = std::max(0, frames);
        request.topBottomSlicing = fixedTop >= 0 || fixedBottom >= 0;
        request.leftRightSlicing = fixedLeft >= 0 || fixedRight >= 0;
        request.marginTop = std::max(0, fixedTop);
        request.marginBottom = std::max(0, fixedBottom);
        request.marginLeft = std::max(0, fixedLeft);
        request.marginRight = std::max(0, fixedRight);
        return request;
    }

    // A rule that sets a font property back to its default value, and names no font, yields no
    // font entry.
    bool wantsFont() const
    {
        const FontDescription d = FontDescription::defaults();
        return fontNamed || font.resourceId != d.resourceId || font.size != d.size || font.flags != d.flags;
    }

    FontDescription fontDescription() const
    {
        FontDescription description = font;
        // A font named by file has no embedded id unless the rule gives one;
        // the default id would load the id-1 face in place of the named file.
        if (fontNamed && !(font.flags & UIA::Font::FlagNamedByFamily) && !fontResourceGiven)
            description.resourceId = 0;
        return description;
    }
};

// The caller's resolver comes first, then the global manager. Without either, a font is made from
// the id, size and flags alone.
std::shared_ptr<UIA::Font> resolveFont(const FontDescription& description, const StyleSet::tFontResolver& fonts)
{
    if (fonts)
        return fonts(description);
    if (ManagerContainer* manager = ManagerContainer::instance())
        return manager->getFont(description);
    return std::make_shared<UIA::Font>(description.resourceId, float(description.size), description.flags);
}

} // namespace

// The list is ordered by falling specificity, and equal specificities keep insertion order. With
// entries [30, 10, 10], a 10 goes at index 3 and a 20 at index 1. Because lookup takes the first
// match, the rule inserted first wins among equals, and so does the first of two same-named
// declarations in one rule.
void StyleSet::insert(InternedName property, std::shared_ptr<const CompiledSelector> selector, PropertyValue value)
{
    auto& list = m_index[property];
    const std::uint32_t s = selector->specificity;
    // After every entry at least as specific, before the first less specific.
    auto it = std::upper_bound(list.begin(), list.end(), s,
                               [](std::uint32_t value, const tEntry& e) { return value > e.selector->specificity; });
    list.insert(it, tEntry{std::move(selector), std::move(value)});
}

// Each compiled selector is shared by all of its rule's entries. Derived properties are inserted
// after the plain declarations under the same selectors, and the index is cleared first, so each
// build reflects only the given rules.
void StyleSet::build(const std::vector<StyleRule>& rules, const tFontResolver& fonts)
{
    static const InternedName kFont("font"), kPicture("picture"), kDyeMask("dye-mask-picture"),
        kPictureDisplacement("picture-displacement"), kTextDisplacement("text-displacement");
    m_index.clear();
    for (const StyleRule& rule : rules) {
        std::vector<std::shared_ptr<const CompiledSelector>> selectors;
        selectors.reserve(rule.selectors.size());
        for (const auto& selector : rule.selectors)
            selectors.push_back(CompiledSelector::compile(selector, rule.sheet, rule.line));
        tDerivedParts parts;
        for (const auto& declaration : rule.declarations) {
            const InternedName name(declaration.property);
            for (const auto& selector : selectors)
                insert(name, selector, declaration.value);
            parts.take(declaration.property, declaration.value);
        }
        auto indexDerived = [&](InternedName name, const PropertyValue& value) {
            for (const auto& selector : selectors)
                insert(name, selector, value);
        };
        if (parts.wantsFont()) {
            PropertyValue value;
            value.value = resolveFont(parts.fontDescription(), fonts);
            indexDerived(kFont, value);
        }
        if (!parts.image.empty()) {
            PropertyValue value;
            value.value = LazyPicture(parts.image, parts.pictureRequest(parts.animations));
            value.unit = Property::UnitUrl;
            indexDerived(kPicture, value);
        }
        if (!parts.dyeMask.empty()) {
            PropertyValue value;
            value.value = LazyPicture(parts.dyeMask, parts.pictureRequest(parts.dyeMaskAnimations));
            value.unit = Property::UnitUrl;
            indexDerived(kDyeMask, value);
        }
        if (parts.pictureDisplacement) {
            PropertyValue value;
            value.value = parts.pictureOffset;
            indexDerived(kPictureDisplacement, value);
        }
        if (parts.textDisplacement) {
            PropertyValue value;
            value.value = parts.textOffset;
            indexDerived(kTextDisplacement, value);
        }
    }
    // Called only once the whole index has been rebuilt.
    clearCaches();
}

bool StyleSet::loadString(const char* text, const tFontResolver& fonts)
{
    // If parsing fails, the previous index is kept unchanged.
    StyleParser2 parser(ManagerContainer::instance());
    if (!parser.processString(text))
        return false;
    build(parser.rules(), fonts);
    return true;
}

const StyleSet::tEntries& StyleSet::entries(InternedName property) const
{
    auto it = m_index.find(property);
    return it == m_index.end() ? kNoEntries : it->second;
}

// Entries are checked in specificity order: the cheaper state-mask test first, then the full
// selector match.
const StyleSet::tEntry* StyleSet::lookup(const Widget& widget, InternedName property) const
{
    const tEntries& list = entries(property);
    if (list.empty())
        return nullptr;
    const StyleStates states = widget.states();
    for (const auto& entry : list)
        if (entry.selector->stateMask.agrees(states) && entry.selector->matchesIgnoringStates(widget))
            return &entry;
    return nullptr;
}

} // namespace VQ::VWL
