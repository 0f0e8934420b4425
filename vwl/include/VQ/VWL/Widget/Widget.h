#pragma once
// The node of a widget tree: identity (id, style name, type name,
// attributes), tree position, geometry, flags and the pending-work marks the
// pane carries out. Widgets are owned through shared pointers; a parent owns
// its children.
#include "VQ/VWL/Style/InternedName.h"
#include "VQ/VWL/Style/PropertyValue.h"
#include "VQ/VWL/Style/StyleCache.h"
#include "VQ/VWL/Style/StyleState.h"
#include "VQ/VWL/Widget/DragDropBases.h"
#include "VQ/VWL/Widget/PaintContext.h"
#include "VQ/VWL/Widget/Rect.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace VQ::UIA {
class Font;
}

namespace VQ::VWL {

class Pane;
class StyleSet;

struct Margins {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const Margins&) const = default;
};

class Widget : public DragDropEventTarget, public DragDropSource, public std::enable_shared_from_this<Widget> {
public:
    using tPaintFunction = std::function<void(Widget&, PaintContext&)>;
    using tAttributeValue = std::variant<std::string, bool>;

    static constexpr std::int32_t kInitialExtent = 18;

    // Sums of stylesheet numbers can leave the 32-bit range; they stop at its ends.
    static std::int32_t saturate(std::int64_t value)
    {
        return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : std::int32_t(value);
    }

    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Virtual operations; their order is fixed.
    virtual InternedName typeName() const { return InternedName(); }
    virtual bool isDormant() const { return false; }
    virtual void onFirstShown(bool /*first*/) {}
    virtual void layoutChildren() {}
    virtual void onChildrenLaidOut() {}
    virtual void onShown(bool /*first*/) {}
    virtual void paint(PaintContext& context);
    virtual bool isOpaque() const { return false; }
    virtual bool acceptsFocus() const { return false; }
    // Widget events: 1004/1005 with a tPositionRecord, pointer codes from
    // 100001 with a tButtonRecord; positions relative to the widget.
    virtual void onEvent(int /*code*/, void* /*payload*/) {}
    virtual void forwardToParent(int code, void* payload);
    virtual bool onKey(int /*code*/, void* /*payload*/) { return false; }
    virtual void onTimer() {}
    virtual void onStyleApplied() {}
    virtual void restyle();
    virtual void afterLayout();
    virtual void setWidth(std::int32_t width);
    virtual void setHeight(std::int32_t height);
    // Position relative to the widget.
    virtual bool hitTest(std::int32_t x, std::int32_t y) const;
    virtual std::int32_t baselineOffset() const { return 0; }

    // Tree. Adding a widget to itself or to its own subtree is refused.
    bool addChild(std::shared_ptr<Widget> child, std::string_view id);
    std::shared_ptr<Widget> removeChild(Widget* child);
    Widget* parent() const { return m_parent; }
    Pane* pane() const { return m_pane; }
    const std::vector<std::shared_ptr<Widget>>& children() const { return m_children; }
    // Children by z-index, lower first; equal ones in child order.
    const std::vector<Widget*>& zSortedChildren();
    bool isAncestorOf(const Widget* other) const;
    Widget* root();

    // Identity.
    InternedName id() const { return m_id; }
    InternedName styleName() const { return m_styleName; }
    // Empty text: no style name.
    void setStyleName(std::string_view style);
    void setAttribute(std::string_view name, std::string value);
    const std::string* attribute(InternedName name) const;
    // The application's attribute, else the built-in one; none when neither.
    std::optional<tAttributeValue> attributeValue(InternedName name) const;
    // The same without copying: false when there is none; otherwise either
    // *text or *flag is set.
    bool findAttribute(InternedName name, const std::string*& text, bool& isFlag, bool& flag) const;

    // Flags.
    void setVisible(bool visible);
    void setEnabled(bool enabled);
    void setSelected(bool selected);
    void setMouseSensitive(bool sensitive);
    void setKeyboardInput(bool capable);
    bool isVisible() const { return m_visible; }
    bool isEffectivelyVisible() const;
    bool isEnabled() const { return m_enabled; }
    bool isEnabledThroughAncestors() const;
    bool isSelected() const { return m_selected; }
    bool isMouseSensitive() const { return m_mouseSensitive; }
    bool isKeyboardInput() const { return m_keyboardInput; }
    bool isExplicitlyPositioned() const { return m_explicitlyPositioned; }
    void setExplicitlyPositioned(bool on) { m_explicitlyPositioned = on; }
    bool isFloating() const { return m_floating; }
    void setFloating(bool on) { m_floating = on; }
    bool drawsForeground() const { return m_drawForeground; }
    bool needsRestyle() const { return m_needsRestyle; }
    bool needsLayout() const { return m_needsLayout; }
    bool isStyled() const { return m_styled; }
    void setRelayoutBoundary(bool on) { m_relayoutBoundary = on; }
    StyleStates states() const;

    // Geometry (design pixels).
    std::int32_t x() const { return m_x; }
    std::int32_t y() const { return m_y; }
    std::int32_t absoluteX() const { return m_absoluteX; }
    std::int32_t absoluteY() const { return m_absoluteY; }
    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }
    std::int32_t minWidth() const { return m_minWidth; }
    std::int32_t minHeight() const { return m_minHeight; }
    std::int32_t maxWidth() const { return m_maxWidth; }
    std::int32_t maxHeight() const { return m_maxHeight; }
    const Margins& margin() const { return m_margin; }
    const Margins& outerMargin() const { return m_outerMargin; }
    std::int32_t zIndex() const { return m_zIndex; }
    void setPosition(std::int32_t x, std::int32_t y);
    void setSize(std::int32_t width, std::int32_t height);
    void setMinimumSize(std::int32_t width, std::int32_t height);
    void setMaximumSize(std::int32_t width, std::int32_t height);
    void setMargin(const Margins& margin);
    void setOuterMargin(const Margins& margin);
    void setZIndex(std::int32_t z);
    // The clamp every resize goes through.
    std::int32_t clampWidth(std::int32_t width) const;
    std::int32_t clampHeight(std::int32_t height) const;
    // Recomputes the absolute position from the parent's.
    void updateAbsolutePosition();
    // Absolute rectangle, content box (without the four margins) and the
    // part of the rectangle that shows through the ancestors' content boxes.
    Rect rect() const { return {m_absoluteX, m_absoluteY, m_width, m_height}; }
    Rect contentBox() const;
    const Rect& visibleRect() const { return m_visibleRect; }
    // True when it changed; the old and the new rectangle are then dirty.
    bool updateVisibleRect();
    bool containsAbsolute(std::int32_t x, std::int32_t y) const;

    // Pending work.
    void markForRestyle();
    void requestLayout();
    void requestRepaint();
    std::uint32_t takeDirtyMask() { return m_dirtyMask.exchange(0, std::memory_order_acq_rel); }
    // Ticks of the pane until onTimer; n <= 0 stops the countdown.
    void requestTimer(std::int32_t ticks);

    // Style reading (the widget's style set: its pane's own, else the
    // resource manager's first).
    const StyleSet& styleSet() const;
    const PropertyValue* styleValue(InternedName property) const;
    std::int32_t styleInt(InternedName property, std::int32_t current) const;
    // A pixel length: like styleInt, but "%" values, which have no meaning
    // in layout, are ignored.
    std::int32_t styleLength(InternedName property, std::int32_t current) const;
    std::uint32_t styleColor(InternedName property, std::uint32_t current) const;
    bool styleBool(InternedName property, bool current) const;
    std::string styleText(InternedName property, std::string current) const;
    // The shorthand, then its four sides; sides not given keep their values.
    Margins styleMargins(std::string_view group, Margins current) const;
    // Fills the candidate lists of the painting properties.
    void fillStyleCache();
    const StyleCache& styleCache() const { return m_styleCache; }
    // Picks by the current states; the property's default when none agrees.
    std::optional<PropertyValue> picked(int paintProperty) const;
    // A colour slot, through the palette when its palette index is set.
    std::uint32_t pickedColor(int slot) const;
    std::shared_ptr<UIA::Font> pickedFont() const;
    void setPaletteColorNumber(std::int32_t number) { m_paletteColorNumber = number; }

    void setPaintFunction(tPaintFunction paint) { m_paintFunction = std::move(paint); }
    // May replace the animation index of the picture and the dye mask before use.
    void setFrameIndexMapping(std::function<std::int32_t(std::int32_t)> mapping) { m_frameMapping = std::move(mapping); }
    // Background colour and border, picture, dye-mask layer.
    void paintBackground(PaintContext& context);
    void setAfterLayoutDelegate(std::function<void(Widget&)> delegate) { m_afterLayoutDelegate = std::move(delegate); }

    // Used by the pane.
    void attachToPane(Pane* pane);
    void setEnabledThroughAncestors(bool on) { m_enabledThroughAncestors = on; }
    void clearNeedsLayout() { m_needsLayout = false; }
    bool isRealized() const { return m_realized; }
    void setRealized(bool on) { m_realized = on; }

protected:
    void setBuiltInHorizontal(std::optional<bool> horizontal) { m_builtInHorizontal = horizontal; }
    void resize(std::int32_t width, std::int32_t height);
    // The parent asks for a new breadth; the widget's own setter decides.
    virtual void sizeChanged() {}

private:
    void sizeWasChanged();
    void markSubtreeForRestyle();
    void notifyObservers(int event);

    InternedName m_id;
    InternedName m_styleName;
    std::map<InternedName, std::string> m_attributes;
    std::optional<bool> m_builtInHorizontal;

    Widget* m_parent = nullptr;
    Pane* m_pane = nullptr;
    std::vector<std::shared_ptr<Widget>> m_children;
    std::vector<Widget*> m_zSorted;
    bool m_zSortedValid = false;

    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_absoluteX = 0;
    std::int32_t m_absoluteY = 0;
    std::int32_t m_width = kInitialExtent;
    std::int32_t m_height = kInitialExtent;
    std::int32_t m_minWidth = kInitialExtent;
    std::int32_t m_minHeight = kInitialExtent;
    std::int32_t m_maxWidth = 0;
    std::int32_t m_maxHeight = 0;
    Margins m_margin;
    Margins m_outerMargin;
    std::int32_t m_zIndex = 0;
    Rect m_visibleRect;

    bool m_visible = true;
    bool m_enabled = true;
    bool m_enabledThroughAncestors = true;
    bool m_selected = false;
    bool m_mouseSensitive = true;
    bool m_keyboardInput = false;
    bool m_explicitlyPositioned = false;
    bool m_drawForeground = false;
    bool m_needsRestyle = true;
    bool m_needsLayout = true;
    bool m_relayoutBoundary = false;
    bool m_floating = false;
    bool m_styled = false;
    bool m_realized = false;
    std::atomic<std::uint32_t> m_dirtyMask{0};
    std::int32_t m_pendingTicks = 0;
    std::int32_t m_paletteColorNumber = 0;

    StyleCache m_styleCache;
    tPaintFunction m_paintFunction;
    std::function<std::int32_t(std::int32_t)> m_frameMapping;
    std::function<void(Widget&)> m_afterLayoutDelegate;

    friend class Pane;
};

using WidgetPtr = std::shared_ptr<Widget>;

// Told when a child is added (event 0) and when a style name is set (1).
class WidgetObservers {
public:
    enum eEvent : int { ChildAdded = 0, StyleNameSet = 1 };
    using tObserver = std::function<void(Widget&, int event)>;
    using tId = std::uint64_t;
    static tId add(tObserver observer);
    static void remove(tId id);
    static void notify(Widget& widget, int event);
};

} // namespace VQ::VWL
