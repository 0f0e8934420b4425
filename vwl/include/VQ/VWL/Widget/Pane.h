#pragma once
// The root of a widget tree (not a widget): who is hovered, pressed, focused
// and takes keys, the widgets' countdowns, and the update pass that carries
// out pending restyle and layout.
#include "VQ/VWL/Widget/Canvas.h"
#include "VQ/VWL/Widget/DirtyRegion.h"
#include "VQ/VWL/Widget/Widget.h"

#include "VQ/UIA/Input/InputRecords.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace VQ::VWL {

class StyleSet;

class Pane {
public:
    // Widget pointer event codes; add the mouse button number.
    static constexpr int kWidgetPressed = 100001;
    static constexpr int kWidgetReleased = 100007;
    static constexpr int kWidgetClicked = 100013;
    static constexpr int kWidgetDoubleClicked = 100019;
    static constexpr int kWidgetEntered = 1004;
    static constexpr int kWidgetLeft = 1005;
    // Passes of one update run at most.
    static constexpr int kMaxUpdatePasses = 5;

    Pane();
    virtual ~Pane();
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    void setRoot(WidgetPtr root, std::string_view id = {});
    Widget* root() const { return m_root.get(); }
    void addFloating(WidgetPtr widget);
    const std::vector<WidgetPtr>& floatingWidgets() const { return m_floating; }

    // Without its own set the pane uses the resource manager's first one.
    void setStyleSet(std::shared_ptr<StyleSet> set);
    const StyleSet& styleSet() const;
    float scale() const { return m_scale; }
    void setScale(float scale);

    Widget* hovered() const { return m_hovered; }
    Widget* pressed() const { return m_pressed; }
    bool buttonHeld() const { return m_buttonHeld; }
    Widget* focus() const { return m_focus; }
    Widget* input() const { return m_input; }
    void setFocus(Widget* widget);
    // Walks up from the widget to one that is keyboard-input capable and enabled.
    void setInput(Widget* widget);

    // Pointer and keys, in pane coordinates.
    void mouseMove(std::int32_t x, std::int32_t y, std::uint32_t modifiers);
    void mouseButton(const UIA::tButtonRecord& record);
    void mouseLeave();
    bool key(int code, void* payload);
    // Topmost visible, mouse-sensitive, enabled widget under the point.
    Widget* widgetAt(std::int32_t x, std::int32_t y) const;
    // A drag over the pane (1300): offered to the widget under the record's
    // position, then to its ancestors; true when one took it.
    bool dragEvent(int code, void* data);

    // Countdowns, counted down by tick().
    void requestTimer(Widget& widget, std::int32_t ticks);
    void tick();
    std::int32_t remainingTicks(const Widget& widget) const;

    // Pending work.
    void requestLayout() { m_flags.fetch_or(kFlagLayout, std::memory_order_acq_rel); }
    void requestRepaint();
    bool needsLayout() const { return m_flags.load(std::memory_order_acquire) & kFlagLayout; }
    bool needsRepaint() const { return m_flags.load(std::memory_order_acquire) & kFlagRepaint; }
    // Design-pixel rectangles waiting to be repainted, disjoint.
    void addDirty(const Rect& rect);
    const DirtyRegion& dirtyRegion() const { return m_dirty; }
    std::vector<Rect> takeDirtyRegion() { return m_dirty.take(); }
    bool takeRepaint() { return m_flags.fetch_and(~kFlagRepaint, std::memory_order_acq_rel) & kFlagRepaint; }
    // Restyle and layout until stable, at most kMaxUpdatePasses passes;
    // returns the passes run.
    int update();
    // Passes: 1 clears the region and paints the tree, 2 paints the floating
    // widgets, 3 does both.
    enum ePaintPass : int { PassTree = 1, PassFloating = 2, PassAll = 3 };
    void paint(Canvas& canvas, const std::vector<Rect>& region, int pass);
    // The whole pane into the picture at the pane's scale.
    void paint(UIA::Picture& picture);
    // The dirty region into the picture; returns its rectangles (design pixels).
    std::vector<Rect> repaintDirty(UIA::Picture& picture);

    // A widget leaves the tree or dies: the pane lets go of it and its subtree.
    void forgetSubtree(Widget& widget);
    void forgetWidget(Widget& widget);
    // Hidden or disabled: no longer hovered, pressed, focused or taking keys;
    // countdowns stay (they wait while hidden).
    void releaseRoles(Widget& widget);

protected:
    virtual void repaintRequested() {}

private:
    // Hovered, pressed, focus and input: the roles a widget can hold.
    void clearRolesOf(const Widget& widget);

    static constexpr std::uint32_t kFlagLayout = 1;
    static constexpr std::uint32_t kFlagRepaint = 2;

    struct tCountdown {
        std::weak_ptr<Widget> widget;
        std::int32_t ticks = 0;
    };

    // A held press that moved far enough on a drag source starts its drag;
    // true when it did (the drag has ended on return).
    bool dragFromPress(std::int32_t x, std::int32_t y);
    static std::int64_t steadyMicroseconds();
    void setHovered(Widget* widget, std::int32_t x, std::int32_t y, std::uint32_t modifiers);
    void sendWidgetEvent(Widget& widget, int code, void* payload);
    Widget* widgetAtIn(Widget& widget, std::int32_t x, std::int32_t y) const;
    void visit(Widget& widget, bool parentMoved);
    void paintWidget(Widget& widget, PaintContext& context);
    void checkStyleGeneration();

    WidgetPtr m_root;
    std::vector<WidgetPtr> m_floating;
    std::shared_ptr<StyleSet> m_styleSet;
    std::uint64_t m_styleGeneration = 0;
    const StyleSet* m_styleSeen = nullptr;
    float m_scale = 1.0f;
    Widget* m_hovered = nullptr;
    Widget* m_pressed = nullptr;
    Widget* m_focus = nullptr;
    Widget* m_input = nullptr;
    bool m_buttonHeld = false;
    bool m_pressWasDoubleClick = false;
    std::int32_t m_pressButton = 0;
    std::int32_t m_pointerX = 0;
    std::int32_t m_pointerY = 0;
    std::int32_t m_pressX = 0;
    std::int32_t m_pressY = 0;
    std::int64_t m_pressMicroseconds = 0;
    std::map<Widget*, tCountdown> m_countdowns;
    bool m_ticking = false;
    std::atomic<std::uint32_t> m_flags{kFlagLayout};
    DirtyRegion m_dirty;
};

} // namespace VQ::VWL
