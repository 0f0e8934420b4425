/*
 * Implements the base widget: a tree where each parent owns its children through shared pointers,
 * and each child keeps a raw parent pointer plus the pane pointer, which attachToPane copies down
 * the subtree. Setters record pending work as flags (restyle, layout, repaint) and pass the
 * request up to the pane, whose passes do the work later. restyle reads the style set into a
 * per-widget cache of candidates and into size, margin and position limits. picked* calls then
 * choose among those candidates using the widget's current state bits. Attributes, including the
 * built-in class, style, id and orientation, feed selector matching through findAttribute. A
 * global, mutex-guarded observer list hears about child additions and style-name changes.
 */
#include "VQ/VWL/Widget/Widget.h"

#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleSet.h"
#include "VQ/VWL/Widget/Pane.h"

#include "VQ/UIA/Font/Font.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>

namespace VQ::VWL {

namespace {

// Built-in attribute names, indexed 0 to 3 in the order findAttribute tests them. The
// function-local array is built once on first call, so which must stay within 0..3.
const InternedName& builtIn(int which)
{
    static const InternedName names[] = {InternedName("getClass"), InternedName("getStyle"), InternedName("getId"),
                                         InternedName("isHorizontal")};
    return names[which];
}

} // namespace

Widget::Widget() = default;

// Children still held by other owners get a null parent, so they never point at this freed widget.
// The pane is then told to forget it.
Widget::~Widget()
{
    for (auto& child : m_children)
        child->m_parent = nullptr;
    if (m_pane)
        m_pane->forgetWidget(*this);
}

// A paint function set on the widget replaces the background paint entirely. It receives the
// widget and the context.
void Widget::paint(PaintContext& context)
{
    if (m_paintFunction)
        m_paintFunction(*this, context);
    else
        paintBackground(context);
}

// Passes the event up one level only, through the parent's onEvent. A root widget drops it.
void Widget::forwardToParent(int code, void* payload)
{
    if (m_parent)
        m_parent->onEvent(code, payload);
}

void Widget::afterLayout()
{
    if (m_afterLayoutDelegate)
        m_afterLayoutDelegate(*this);
}

// Coordinates are local to the widget's top-left corner, and the right and bottom edges are
// exclusive: a 10x5 widget accepts x 0..9 and y 0..4.
bool Widget::hitTest(std::int32_t x, std::int32_t y) const
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height;
}

// ---------------------------------------------------------------- tree

bool Widget::isAncestorOf(const Widget* other) const
{
    // Starts from other's parent, so a widget is never its own ancestor, and a null other gives
    // false.
    for (const Widget* w = other ? other->m_parent : nullptr; w; w = w->m_parent)
        if (w == this)
            return true;
    return false;
}

Widget* Widget::root()
{
    Widget* w = this;
    while (w->m_parent)
        w = w->m_parent;
    return w;
}

// Refuses null, self, and any ancestor of this widget, since adding those would create a cycle. A
// child taken from another parent is first removed there. The caller's shared_ptr keeps it alive
// across that step.
bool Widget::addChild(std::shared_ptr<Widget> child, std::string_view id)
{
    if (!child || child.get() == this || child->isAncestorOf(this))
        return false;
    child->m_id = InternedName(id);
    if (child->m_parent)
        child->m_parent->removeChild(child.get());
    child->m_parent = this;
    // The new subtree takes this widget's pane, possibly null. It must be restyled under its new
    // ancestors' selectors and laid out again.
    child->attachToPane(m_pane);
    child->markSubtreeForRestyle();
    child->requestLayout();
    requestLayout();
    // Appended last. Among children with equal z-index, the stable sort in zSortedChildren keeps
    // it after earlier siblings.
    m_children.push_back(child);
    m_zSortedValid = false;
    notifyObservers(WidgetObservers::ChildAdded);
    return true;
}

// Returns the owning pointer so the caller decides whether the child survives. Returns null when
// child is not a direct child of this widget.
std::shared_ptr<Widget> Widget::removeChild(Widget* child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == m_children.end())
        return nullptr;
    // A reference is taken before the erase, so the child is not destroyed while its fields are
    // still being changed below.
    std::shared_ptr<Widget> kept = *it;
    // The old area is marked dirty, and the pane forgets the subtree, while the child still points
    // at that pane.
    if (m_pane) {
        m_pane->addDirty(child->m_visibleRect);
        m_pane->forgetSubtree(*child);
    }
    m_children.erase(it);
    m_zSortedValid = false;
    child->m_parent = nullptr;
    child->attachToPane(nullptr);
    // Hidden children take no part in the pass, so only a visible one changes this widget's
    // layout.
    if (child->m_visible)
        requestLayout();
    return kept;
}

// Rebuilt lazily after any add, remove or child z-index change clears m_zSortedValid. Equal z
// keeps insertion order: children added as A (z 1), B (z 0), C (z 0) sort as B, C, A.
const std::vector<Widget*>& Widget::zSortedChildren()
{
    if (!m_zSortedValid) {
        m_zSorted.clear();
        for (auto& child : m_children)
            m_zSorted.push_back(child.get());
        std::stable_sort(m_zSorted.begin(), m_zSorted.end(),
                         [](const Widget* a, const Widget* b) { return a->m_zIndex < b->m_zIndex; });
        m_zSortedValid = true;
    }
    return m_zSorted;
}

// Timer ticks requested while detached wait in m_pendingTicks. Once a pane arrives they are handed
// over and cleared, so they are requested only once.
void Widget::attachToPane(Pane* pane)
{
    m_pane = pane;
    for (auto& child : m_children)
        child->attachToPane(pane);
    if (pane && m_pendingTicks > 0) {
        const std::int32_t ticks = m_pendingTicks;
        m_pendingTicks = 0;
        pane->requestTimer(*this, ticks);
    }
}

// ---------------------------------------------------------------- identity

void Widget::setStyleName(std::string_view style)
{
    // Sizes and minimums return to the initial extent, so the next restyle and layout measure from
    // scratch instead of keeping the old style's sizes.
    m_styleName = InternedName(style);
    m_minWidth = kInitialExtent;
    m_minHeight = kInitialExtent;
    m_width = kInitialExtent;
    m_height = kInitialExtent;
    markSubtreeForRestyle();
    requestLayout();
    notifyObservers(WidgetObservers::StyleNameSet);
}

// Setting an unchanged value returns early, causing no restyle. Any real change restyles the whole
// subtree, because descendants' selector matches may test this attribute.
void Widget::setAttribute(std::string_view name, std::string value)
{
    const InternedName key(name);
    auto it = m_attributes.find(key);
    if (it != m_attributes.end() && it->second == value)
        return;
    m_attributes[key] = std::move(value);
    markSubtreeForRestyle();
    requestLayout();
}

// The pointer refers into the attribute map and is null when the attribute is absent.
const std::string* Widget::attribute(InternedName name) const
{
    auto it = m_attributes.find(name);
    return it == m_attributes.end() ? nullptr : &it->second;
}

// Explicit attributes win over built-ins of the same name. Class, style and id give text;
// isHorizontal gives a flag, and only when m_builtInHorizontal holds a value. With no match it
// returns false, with text null and isFlag false.
bool Widget::findAttribute(InternedName name, const std::string*& text, bool& isFlag, bool& flag) const
{
    text = attribute(name);
    isFlag = false;
    if (text)
        return true;
    if (name == builtIn(0))
        text = &typeName().text();
    else if (name == builtIn(1))
        text = &m_styleName.text();
    else if (name == builtIn(2))
        text = &m_id.text();
    else if (name == builtIn(3) && m_builtInHorizontal) {
        isFlag = true;
        flag = *m_builtInHorizontal;
    }
    return text || isFlag;
}

// Folds findAttribute's out-parameters into one value: a bool for a flag, a string copy for text,
// or nullopt when absent.
std::optional<Widget::tAttributeValue> Widget::attributeValue(InternedName name) const
{
    const std::string* text = nullptr;
    bool isFlag = false;
    bool flag = false;
    if (!findAttribute(name, text, isFlag, flag))
        return std::nullopt;
    if (isFlag)
        return flag;
    return *text;
}

// ---------------------------------------------------------------- flags

void Widget::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (m_pane) {
        // The pass skips hidden widgets, so their last place is repainted from here.
        m_pane->addDirty(m_visibleRect);
        if (!visible)
            m_pane->releaseRoles(*this);
    }
    // Both this widget and its parent relayout, since showing or hiding a child changes how the
    // parent arranges its children.
    requestLayout();
    if (m_parent)
        m_parent->requestLayout();
    requestRepaint();
}

// True only if this widget and every ancestor have their visible flag set.
bool Widget::isEffectivelyVisible() const
{
    for (const Widget* w = this; w; w = w->m_parent)
        if (!w->m_visible)
            return false;
    return true;
}

void Widget::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // A disabled widget gives up its pane roles. Enabling it again restores none of them.
    if (m_pane && !enabled)
        m_pane->releaseRoles(*this);
    requestRepaint();
}

// Starts at the parent, so this widget's own flag is not counted; states() checks both.
bool Widget::isEnabledThroughAncestors() const
{
    for (const Widget* w = m_parent; w; w = w->m_parent)
        if (!w->m_enabled)
            return false;
    return true;
}

void Widget::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        requestRepaint();
    }
}

void Widget::setMouseSensitive(bool sensitive)
{
    // A widget that stops taking the mouse while hovered gets a leave at once, so the hover state
    // does not stay on it.
    m_mouseSensitive = sensitive;
    if (!sensitive && m_pane && m_pane->hovered() == this)
        m_pane->mouseLeave();
}

void Widget::setKeyboardInput(bool capable)
{
    // Losing keyboard capability while holding input clears the pane's input widget.
    m_keyboardInput = capable;
    if (!capable && m_pane && m_pane->input() == this)
        m_pane->setInput(nullptr);
}

// Builds a mask with one bit per state, the bit index taken from the State constants: a hovered,
// enabled widget yields (1 << StateEnabled) | (1 << StateOver). Down needs both being the pane's
// pressed widget and the button still being held.
StyleStates Widget::states() const
{
    StyleStates s = 0;
    if (m_enabled && isEnabledThroughAncestors())
        s |= 1u << StateEnabled;
    if (m_selected)
        s |= 1u << StateSelected;
    if (m_pane) {
        if (m_pane->pressed() == this && m_pane->buttonHeld())
            s |= 1u << StateDown;
        if (m_pane->hovered() == this)
            s |= 1u << StateOver;
        if (m_pane->focus() == this)
            s |= 1u << StateFocus;
        if (m_pane->input() == this)
            s |= 1u << StateInput;
    }
    if (isDormant())
        s |= 1u << StateDormant;
    return s;
}

// ---------------------------------------------------------------- geometry

std::int32_t Widget::clampWidth(std::int32_t width) const
{
    // The minimum applies first, then a positive maximum caps the result. A maximum of 0 means no
    // limit, and a maximum below the minimum wins: min 50, max 30 turns both 80 and 10 into 30.
    width = std::max(width, m_minWidth);
    if (m_maxWidth > 0 && m_maxWidth < width)
        width = m_maxWidth;
    return width;
}

std::int32_t Widget::clampHeight(std::int32_t height) const
{
    height = std::max(height, m_minHeight);
    if (m_maxHeight > 0 && m_maxHeight < height)
        height = m_maxHeight;
    return height;
}

// Clamps first, so sizeWasChanged runs only when the clamped size really differs from the current
// one.
void Widget::resize(std::int32_t width, std::int32_t height)
{
    width = clampWidth(width);
    height = clampHeight(height);
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    sizeWasChanged();
}

// A relayout boundary keeps the change from reaching its parent. Otherwise only an in-flow child,
// one neither explicitly positioned nor floating, makes the parent relayout. The pane is asked for
// layout in every case, and sizeChanged runs last.
void Widget::sizeWasChanged()
{
    m_needsLayout = true;
    if (m_relayoutBoundary) {
        if (m_pane)
            m_pane->requestLayout();
    } else if (!m_explicitlyPositioned && !m_floating && m_parent) {
        m_parent->requestLayout();
    }
    if (m_pane)
        m_pane->requestLayout();
    requestRepaint();
    sizeChanged();
}

void Widget::setSize(std::int32_t width, std::int32_t height) { resize(width, height); }
void Widget::setWidth(std::int32_t width) { resize(width, m_height); }
void Widget::setHeight(std::int32_t height) { resize(m_width, height); }

// Re-clamps the current size against the new limits at once.
void Widget::setMinimumSize(std::int32_t width, std::int32_t height)
{
    m_minWidth = width;
    m_minHeight = height;
    resize(m_width, m_height);
}

void Widget::setMaximumSize(std::int32_t width, std::int32_t height)
{
    m_maxWidth = width;
    m_maxHeight = height;
    resize(m_width, m_height);
}

// A move marks only this widget for layout, not its parent.
void Widget::setPosition(std::int32_t x, std::int32_t y)
{
    if (x == m_x && y == m_y)
        return;
    m_x = x;
    m_y = y;
    m_needsLayout = true;
    if (m_pane)
        m_pane->requestLayout();
    requestRepaint();
}

void Widget::setMargin(const Margins& margin)
{
    if (margin == m_margin)
        return;
    m_margin = margin;
    requestLayout();
}

// The outer margin matters only to the parent's arrangement, so only the parent relayouts.
void Widget::setOuterMargin(const Margins& margin)
{
    if (margin == m_outerMargin)
        return;
    m_outerMargin = margin;
    if (m_parent)
        m_parent->requestLayout();
}

// Invalidates the parent's cached z order, so the next zSortedChildren call re-sorts.
void Widget::setZIndex(std::int32_t z)
{
    if (z == m_zIndex)
        return;
    m_zIndex = z;
    if (m_parent) {
        m_parent->m_zSortedValid = false;
        m_parent->requestLayout();
    }
}

// Children sit inside the parent's margin: a parent at absolute x 100 with left margin 4 and m_x
// 10 gives 114. Floating and root widgets use m_x and m_y as absolute values. The parent's
// absolute position must already be updated, so this runs top-down. Sums use 64 bits and saturate.
void Widget::updateAbsolutePosition()
{
    if (m_parent && !m_floating) {
        m_absoluteX = saturate(std::int64_t(m_parent->m_absoluteX) + m_parent->m_margin.left + m_x);
        m_absoluteY = saturate(std::int64_t(m_parent->m_absoluteY) + m_parent->m_margin.top + m_y);
    } else {
        m_absoluteX = m_x;
        m_absoluteY = m_y;
    }
}

// The absolute area inside the margins, with the edges summed in 64 bits before Rect::fromEdges.
Rect Widget::contentBox() const
{
    return Rect::fromEdges(std::int64_t(m_absoluteX) + m_margin.left, std::int64_t(m_absoluteY) + m_margin.top,
                           std::int64_t(m_absoluteX) + m_width - m_margin.right,
                           std::int64_t(m_absoluteY) + m_height - m_margin.bottom);
}

// Clips this widget's rect to the parent's content box and the parent's visible rect, so the
// parent must be updated first. Floating widgets skip that clipping. On a change, both the old and
// the new area are marked dirty, and it returns whether anything changed.
bool Widget::updateVisibleRect()
{
    Rect visible = rect().intersected(rect());
    if (m_parent && !m_floating)
        visible = visible.intersected(m_parent->contentBox()).intersected(m_parent->m_visibleRect);
    if (visible == m_visibleRect)
        return false;
    if (m_pane) {
        m_pane->addDirty(m_visibleRect);
        m_pane->addDirty(visible);
    }
    m_visibleRect = visible;
    return true;
}

// Converts absolute pane coordinates into local ones, saturating the difference, before hitTest.
bool Widget::containsAbsolute(std::int32_t x, std::int32_t y) const
{
    return hitTest(saturate(std::int64_t(x) - m_absoluteX), saturate(std::int64_t(y) - m_absoluteY));
}

// ---------------------------------------------------------------- pending work

void Widget::markSubtreeForRestyle()
{
    // Marks this widget and all its descendants. Each flag stays set until restyle() runs on that
    // widget and clears it.
    m_needsRestyle = true;
    for (auto& child : m_children)
        child->markSubtreeForRestyle();
    if (m_pane)
        m_pane->requestLayout();
}

void Widget::markForRestyle() { markSubtreeForRestyle(); }

void Widget::requestLayout()
{
    m_needsLayout = true;
    if (m_pane)
        m_pane->requestLayout();
}

void Widget::requestRepaint()
{
    // Sets bit 0 of the atomic dirty mask. Only with a pane is the current visible rect also
    // marked dirty.
    m_dirtyMask.fetch_or(1u, std::memory_order_acq_rel);
    if (m_pane) {
        m_pane->addDirty(m_visibleRect);
        m_pane->requestRepaint();
    }
}

// Without a pane, the ticks are stored with negatives raised to 0, and a later request replaces an
// earlier one. attachToPane forwards them only when above 0.
void Widget::requestTimer(std::int32_t ticks)
{
    if (m_pane)
        m_pane->requestTimer(*this, ticks);
    else
        m_pendingTicks = std::max(ticks, 0);
}

// ---------------------------------------------------------------- style

const StyleSet& Widget::styleSet() const
{
    // Widgets not attached to a pane take their style from currentStyleSet.
    return m_pane ? m_pane->styleSet() : currentStyleSet();
}

const PropertyValue* Widget::styleValue(InternedName property) const
{
    const StyleSet::tEntry* entry = styleSet().lookup(*this, property);
    return entry ? &entry->value : nullptr;
}

namespace {

// The text value "no" acts as an explicit reset in the style getters: 0 for numbers and colours,
// false for booleans.
bool isNo(const PropertyValue& value)
{
    const auto* text = std::get_if<std::string>(&value.value);
    return text && *text == "no";
}

} // namespace

// Returns current when the property is missing, or when it holds another type that is not "no".
std::int32_t Widget::styleInt(InternedName property, std::int32_t current) const
{
    const PropertyValue* value = styleValue(property);
    if (!value)
        return current;
    if (const auto* i = std::get_if<std::int32_t>(&value->value))
        return *i;
    return isNo(*value) ? 0 : current;
}

// Percent values are not resolved here and leave current unchanged, whatever the number.
std::int32_t Widget::styleLength(InternedName property, std::int32_t current) const
{
    const PropertyValue* value = styleValue(property);
    if (value && value->unit == Property::UnitPercent)
        return current;
    return styleInt(property, current);
}

std::uint32_t Widget::styleColor(InternedName property, std::uint32_t current) const
{
    const PropertyValue* value = styleValue(property);
    if (!value)
        return current;
    if (const auto* c = std::get_if<std::uint32_t>(&value->value))
        return *c;
    return isNo(*value) ? 0 : current;
}

bool Widget::styleBool(InternedName property, bool current) const
{
    const PropertyValue* value = styleValue(property);
    if (!value)
        return current;
    if (const auto* b = std::get_if<bool>(&value->value))
        return *b;
    return isNo(*value) ? false : current;
}

// Unlike the other getters, a "no" text is returned as it is.
std::string Widget::styleText(InternedName property, std::string current) const
{
    const PropertyValue* value = styleValue(property);
    if (!value)
        return current;
    if (const auto* t = std::get_if<std::string>(&value->value))
        return *t;
    return current;
}

namespace {

// Interned names of a four-sided property group: the base name and its -left, -right, -top and
// -bottom variants.
struct tGroupNames {
    InternedName all, left, right, top, bottom;
    explicit tGroupNames(const std::string& base)
        : all(base), left(base + "-left"), right(base + "-right"), top(base + "-top"), bottom(base + "-bottom")
    {
    }
};

} // namespace

// The shorthand applies first: one integer sets all four sides, "no" sets them to zero, and a
// percent is ignored. Each side property then overrides its edge, so margin 4 with margin-left 10
// gives left 10 and 4 elsewhere. Names for margin and outer-margin are built once; any other group
// builds them on every call.
Margins Widget::styleMargins(std::string_view group, Margins current) const
{
    static const tGroupNames kMargin("margin"), kOuterMargin("outer-margin");
    const tGroupNames& names = group == "margin" ? kMargin : group == "outer-margin" ? kOuterMargin
                                                                                      : tGroupNames(std::string(group));
    if (const PropertyValue* value = styleValue(names.all)) {
        if (value->unit == Property::UnitPercent)
            value = nullptr;
        else if (const auto* i = std::get_if<std::int32_t>(&value->value))
            current = {*i, *i, *i, *i};
        else if (isNo(*value))
            current = {};
    }
    current.left = styleLength(names.left, current.left);
    current.right = styleLength(names.right, current.right);
    current.top = styleLength(names.top, current.top);
    current.bottom = styleLength(names.bottom, current.bottom);
    return current;
}

// For each paint property, collects every style entry whose selector matches this widget, ignoring
// states, and keeps its state mask. picked() later chooses among these by the current states, so a
// state change needs no refill. Only values of the variant type the property expects are kept, and
// "no" is kept as an empty value.
void Widget::fillStyleCache()
{
    const StyleSet& set = styleSet();
    m_styleCache.clear();
    m_styleCache.styleSet = &set;
    m_styleCache.generation = set.generation();
    static const auto kNames = [] {
        std::array<InternedName, kPaintPropertyCount> names;
        for (int p = 0; p < kPaintPropertyCount; ++p)
            names[p] = InternedName(paintPropertyName(p));
        return names;
    }();
    for (int p = 0; p < kPaintPropertyCount; ++p) {
        const std::size_t wanted = paintPropertyAlternative(p);
        for (const auto& entry : set.entries(kNames[p])) {
            if (!entry.selector->matchesIgnoringStates(*this))
                continue;
            if (isNo(entry.value))
                m_styleCache.candidates[p].push_back({entry.selector->stateMask, std::nullopt});
            else if (entry.value.value.index() == wanted)
                m_styleCache.candidates[p].push_back({entry.selector->stateMask, entry.value});
        }
    }
}

// Returns nullopt both when no candidate fits the states and when the chosen candidate is a "no"
// reset.
std::optional<PropertyValue> Widget::picked(int paintProperty) const
{
    const StyleCache::tCandidate* candidate = m_styleCache.pick(paintProperty, states());
    if (!candidate)
        return std::nullopt;
    return candidate->value;
}

namespace {

// Interns names such as palette2-color5 under a mutex, so each pair is formatted only once.
InternedName paletteName(std::int32_t palette, std::int32_t colour)
{
    static std::mutex mutex;
    static std::map<std::pair<std::int32_t, std::int32_t>, InternedName> names;
    std::lock_guard lock(mutex);
    auto it = names.find({palette, colour});
    if (it != names.end())
        return it->second;
    char text[48];
    std::snprintf(text, sizeof text, "palette%d-color%d", palette, colour);
    return names.emplace(std::make_pair(palette, colour), InternedName(text)).first->second;
}

} // namespace

// Slots below kColorSlotCount hold colours, and the slot kColorSlotCount higher holds a palette
// number. With a nonzero palette, the colour is looked up on the root widget's style, falling back
// to the slot colour: palette 2 with m_paletteColorNumber 5 reads palette2-color5. A slot out of
// range gives 0.
std::uint32_t Widget::pickedColor(int slot) const
{
    if (slot < 0 || slot >= kColorSlotCount)
        return 0;
    std::uint32_t colour = 0;
    if (auto value = picked(slot))
        colour = std::get<std::uint32_t>(value->value);
    std::int32_t palette = 0;
    if (auto value = picked(slot + kColorSlotCount))
        palette = std::get<std::int32_t>(value->value);
    if (palette != 0) {
        const Widget* top = this;
        while (top->m_parent)
            top = top->m_parent;
        colour = top->styleColor(paletteName(palette, m_paletteColorNumber), colour);
    }
    return colour;
}

std::shared_ptr<UIA::Font> Widget::pickedFont() const
{
    // A null font in the style falls back to defaultFont, the same as a missing one.
    if (auto value = picked(PaintFont))
        if (auto* font = std::get_if<std::shared_ptr<UIA::Font>>(&value->value); font && *font)
            return *font;
    return defaultFont();
}

// ---------------------------------------------------------------- restyle

void Widget::restyle()
{
    static const InternedName kMinWidth("min-width"), kMaxWidth("max-width"), kMinHeight("min-height"),
        kMaxHeight("max-height"), kWidth("width"), kHeight("height"), kDrawForeground("draw_foreground"),
        kIncludesMargin("picture-includes-margin"), kX("x"), kY("y"), kZ("z-index"), kPicture("picture");

    // The cache is filled first, so picked-value lookups after this see the new style.
    fillStyleCache();
    m_margin = styleMargins("margin", m_margin);
    m_outerMargin = styleMargins("outer-margin", m_outerMargin);
    // Limits read from the style are floored at 0.
    m_minWidth = std::max(0, styleLength(kMinWidth, m_minWidth));
    m_maxWidth = std::max(0, styleLength(kMaxWidth, m_maxWidth));
    m_minHeight = std::max(0, styleLength(kMinHeight, m_minHeight));
    m_maxHeight = std::max(0, styleLength(kMaxHeight, m_maxHeight));
    // A fixed integer width pins the minimum and maximum together, "no" pins them to 0, and a
    // percent is ignored here. The same holds for height.
    if (const PropertyValue* w = styleValue(kWidth); w && w->unit != Property::UnitPercent) {
        if (const auto* i = std::get_if<std::int32_t>(&w->value))
            m_minWidth = m_maxWidth = std::max(0, *i);
        else if (isNo(*w))
            m_minWidth = m_maxWidth = 0;
    }
    if (const PropertyValue* h = styleValue(kHeight); h && h->unit != Property::UnitPercent) {
        if (const auto* i = std::get_if<std::int32_t>(&h->value))
            m_minHeight = m_maxHeight = std::max(0, *i);
        else if (isNo(*h))
            m_minHeight = m_maxHeight = 0;
    }
    m_drawForeground = styleBool(kDrawForeground, m_drawForeground);

    // A picture fixes the size to one frame unless that axis is sliced. The height is the picture
    // height divided by the frame count, plus the vertical margins unless picture-includes-margin
    // is set: a 64-pixel strip of 4 frames with margins 2 and 2 gives 20.
    if (const PropertyValue* p = styleValue(kPicture)) {
        if (const auto* lazy = std::get_if<LazyPicture>(&p->value)) {
            const bool includesMargin = styleBool(kIncludesMargin, false);
            if (auto picture = lazy->get(1.0f)) {
                const PictureRequest& request = lazy->request();
                if (!request.topBottomSlicing) {
                    const std::int32_t frames = std::max(1, picture->frameCount());
                    std::int64_t h = picture->height() / frames;
                    if (!includesMargin)
                        h += std::int64_t(m_margin.top) + m_margin.bottom;
                    m_minHeight = m_maxHeight = std::max(0, saturate(h));
                }
                if (!request.leftRightSlicing) {
                    std::int64_t w = picture->width();
                    if (!includesMargin)
                        w += std::int64_t(m_margin.left) + m_margin.right;
                    m_minWidth = m_maxWidth = std::max(0, saturate(w));
                }
            }
        }
    }
    // Re-clamps the current size to the new limits, which may trigger sizeWasChanged.
    resize(m_width, m_height);

    // Only an integer that is not a percent counts as a given position.
    auto lengthGiven = [this](InternedName name) {
        const PropertyValue* v = styleValue(name);
        return v && v->unit != Property::UnitPercent && std::holds_alternative<std::int32_t>(v->value);
    };
    const bool hasX = lengthGiven(kX), hasY = lengthGiven(kY);
    // Either coordinate alone marks the widget as explicitly positioned and puts the missing one
    // at 0. restyle never clears that mark.
    if (hasX || hasY) {
        const std::int32_t x = hasX ? styleInt(kX, 0) : 0;
        const std::int32_t y = hasY ? styleInt(kY, 0) : 0;
        m_explicitlyPositioned = true;
        setPosition(x, y);
    }
    // A z-index applies whenever one is present: "no" gives 0, and another non-integer value keeps
    // the current z-index.
    if (styleValue(kZ))
        setZIndex(styleInt(kZ, m_zIndex));
    // Layout is requested for this widget, and onStyleApplied runs only after size, position and
    // repaint are settled.
    m_styled = true;
    m_needsRestyle = false;
    m_needsLayout = true;
    requestRepaint();
    onStyleApplied();
}

// ---------------------------------------------------------------- observers

namespace {

// One global observer list shared by all widgets and guarded by its mutex. Ids start at 1 and grow
// with each add.
struct tObserverList {
    std::mutex mutex;
    std::vector<std::pair<WidgetObservers::tId, WidgetObservers::tObserver>> observers;
    WidgetObservers::tId next = 1;
};

tObserverList& observerList()
{
    static tObserverList list;
    return list;
}

} // namespace

void Widget::notifyObservers(int event) { WidgetObservers::notify(*this, event); }

WidgetObservers::tId WidgetObservers::add(tObserver observer)
{
    auto& list = observerList();
    std::lock_guard lock(list.mutex);
    list.observers.emplace_back(list.next, std::move(observer));
    // Returns the id before incrementing, so the first add returns 1.
    return list.next++;
}

void WidgetObservers::remove(tId id)
{
    auto& list = observerList();
    std::lock_guard lock(list.mutex);
    // Removing an unknown id does nothing.
    std::erase_if(list.observers, [id](const auto& entry) { return entry.first == id; });
}

// Observers run on a copy made under the lock and called outside it. An observer may therefore add
// or remove observers, and one removed during a notification can still run in that round.
void WidgetObservers::notify(Widget& widget, int event)
{
    auto& list = observerList();
    std::vector<std::pair<tId, tObserver>> copy;
    {
        std::lock_guard lock(list.mutex);
        if (list.observers.empty())
            return;
        copy = list.observers;
    }
    for (auto& entry : copy)
        entry.second(widget, event);
}

} // namespace VQ::VWL
