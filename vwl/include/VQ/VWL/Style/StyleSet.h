#pragma once
// A named set of compiled rules: property name -> selectors that declare it,
// most specific first, ties in stylesheet order.
#include "VQ/VWL/Style/CompiledSelector.h"
#include "VQ/VWL/Style/FontDescription.h"
#include "VQ/VWL/Style/InternedName.h"
#include "VQ/VWL/Style/PropertyValue.h"
#include "VQ/VWL/Style/StyleRule.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace VQ::UIA {
class Font;
}

namespace VQ::VWL {

class Widget;

class StyleSet {
public:
    struct tEntry {
        std::shared_ptr<const CompiledSelector> selector;
        PropertyValue value;
    };
    using tEntries = std::vector<tEntry>;
    using tFontResolver = std::function<std::shared_ptr<UIA::Font>(const FontDescription&)>;

    explicit StyleSet(std::string name = {}) : m_name(std::move(name)) {}
    StyleSet(const StyleSet&) = delete;
    StyleSet& operator=(const StyleSet&) = delete;

    const std::string& name() const { return m_name; }

    // Drops every rule and indexes these alone. Without a resolver, derived
    // fonts come from the resource manager (or the font layer directly when
    // the library is not initialised).
    void build(const std::vector<StyleRule>& rules, const tFontResolver& fonts = {});
    // Parses the text with a fresh parser; false (rules kept) on a parse error.
    bool loadString(const char* text, const tFontResolver& fonts = {});

    // Empty when no rule declares the property.
    const tEntries& entries(InternedName property) const;
    // The first selector that matches the widget completely, states included.
    const tEntry* lookup(const Widget& widget, InternedName property) const;

    // Grows on every rebuild and cache clear; widgets styled under an older
    // generation are restyled by their pane.
    std::uint64_t generation() const { return m_generation.load(std::memory_order_acquire); }
    void clearCaches() { m_generation.fetch_add(1, std::memory_order_acq_rel); }

    std::size_t propertyCount() const { return m_index.size(); }

private:
    void insert(InternedName property, std::shared_ptr<const CompiledSelector> selector, PropertyValue value);

    std::string m_name;
    std::unordered_map<InternedName, tEntries> m_index;
    std::atomic<std::uint64_t> m_generation{1};
};

// The stylesheet every style set list starts with.
extern const char* const kDefaultStylesheet;

} // namespace VQ::VWL
