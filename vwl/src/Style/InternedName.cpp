/*
 * Keeps one process-wide set of strings so that each distinct name is stored once. An InternedName
 * holds a pointer to its stored copy, and intern is how every name gets there. internVocabulary
 * adds the stylesheet's property, state and attribute names in advance.
 */
#include "VQ/VWL/Style/InternedName.h"

#include <mutex>
#include <unordered_set>

namespace VQ::VWL {

namespace {

struct tTable {
    std::mutex mutex;
    // Node-based: the stored strings never move.
    std::unordered_set<std::string> names;
};

tTable& table()
{
    // Deliberately leaked: handles must outlive every static that holds one.
    static tTable* instance = new tTable;
    return *instance;
}

} // namespace

// Every default name points at the single stored empty string.
InternedName::InternedName() : m_text(&intern({})) {}

const std::string& InternedName::intern(std::string_view text)
{
    tTable& t = table();
    std::lock_guard lock(t.mutex);
    // emplace keeps an existing equal string and returns it, so duplicates add nothing. The
    // returned reference stays valid because the table is never destroyed and set nodes never
    // move.
    return *t.names.emplace(text).first;
}

// Only adds names ahead of their use; calling it again changes nothing.
void internVocabulary()
{
    static const char* const kWords[] = {
        // read by the widget kinds
        "background-color", "selection-background-color", "foreground-color", "selection-foreground-color",
        "dye-color", "background-border-color", "foreground-border-color", "background-color-palette",
        "selection-background-color-palette", "foreground-color-palette", "selection-foreground-color-palette",
        "dye-color-palette", "background-border-color-palette", "foreground-border-color-palette", "font",
        "horizontal-alignment", "vertical-alignment", "picture", "picture-includes-margin", "animation-index",
        "dye-mask-picture", "dye-mask-animation-index", "picture-displacement", "text-displacement", "margin",
        "margin-left", "margin-right", "margin-top", "margin-bottom", "outer-margin", "outer-margin-left",
        "outer-margin-right", "outer-margin-top", "outer-margin-bottom", "width", "height", "min-width",
        "max-width", "min-height", "max-height", "x", "y", "z-index", "spacing", "draw_foreground", "line-spacing",
        // kept without a reader
        "layout", "direction", "vertical-content-alignment", "horizontal-content-alignment", "animations_for_range",
        "between_rows", "checkstate", "color", "cursor-width", "HasFocus", "HasMinimumSize", "isActive",
        "isChecked", "isInput", "isSeparator", "isSubMenu", "has_title", "has_value", "cancelable", "menu-offset-x",
        "menu-offset-y", "move-border", "move-border-left", "move-border-right", "move-border-top",
        "move-border-bottom", "submenu-delay", "column", "row", "auto", "left", "right", "top", "bottom", "center",
        "no",
        // states and built-in attributes
        "enabled", "selected", "down", "over", "focus", "input", "dormant", "getClass", "getStyle", "getId",
        "isHorizontal",
    };
    for (const char* word : kWords)
        InternedName::intern(word);
}

} // namespace VQ::VWL
