/*
 * Hosts a root widget tree plus floating widgets, and drives them. It routes pointer and key
 * input, runs per-widget tick countdowns, restyles and lays out in update, and paints into dirty
 * regions. The hovered, pressed, focused and input widgets are held as raw pointers. forgetWidget
 * and forgetSubtree clear them before widgets leave. Event delivery locks a shared pointer to the
 * target so slots may remove it, then checks whether it still belongs to this pane. update only
 * requests a repaint; repaintDirty draws just the rectangles collected by addDirty.
 */
#include "VQ/VWL/Widget/Pane.h"

#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleSet.h"
#include "VQ/VWL/Widget/BackgroundDrawingCanvas.h"

#include "VQ/UIA/DragDrop/DragState.h"
#include "VQ/UIA/Input/KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace VQ::VWL {

namespace {

std::int32_t relative(std::int32_t position, std::int32_t origin)
{
    return Widget::saturate(std::int64_t(position) - origin);
}

} // namespace

Pane::Pane() = default;

Pane::~Pane()
{
    // Detaches the root and every floating widget from this pane.
    if (m_root)
        m_root->attachToPane(nullptr);
    for (auto& widget : m_floating)
        widget->attachToPane(nullptr);
}

void Pane::setRoot(WidgetPtr root, std::string_view id)
{
    // Roles and countdowns of the old tree are cleared before it is detached, so none points into
    // a tree that has left.
    if (m_root) {
        forgetSubtree(*m_root);
        m_root->attachToPane(nullptr);
    }
    m_root = std::move(root);
    if (m_root) {
        m_root->m_id = InternedName(id);
        m_root->attachToPane(this);
        m_root->markSubtreeForRestyle();
        m_root->requestLayout();
    }
    requestLayout();
}

void Pane::addFloating(WidgetPtr widget)
{
    // A null widget is ignored.
    if (!widget)
        return;
    widget->setFloating(true);
    widget->attachToPane(this);
    widget->markSubtreeForRestyle();
    m_floating.push_back(std::move(widget));
    requestLayout();
}

void Pane::setStyleSet(std::shared_ptr<StyleSet> set)
{
    m_styleSet = std::move(set);
    if (m_root)
        m_root->markSubtreeForRestyle();
}

// Falls back to currentStyleSet() when no set was given.
const StyleSet& Pane::styleSet() const { return m_styleSet ? *m_styleSet : currentStyleSet(); }

void Pane::setScale(float scale)
{
    // Non-positive and unchanged scales are ignored.
    if (scale > 0.0f && scale != m_scale) {
        m_scale = scale;
        if (m_root)
            m_root->markSubtreeForRestyle();
    }
}

void Pane::requestRepaint()
{
    // fetch_or returns the old flags, so repaintRequested fires only on the change from clean to
    // needing repaint. Later calls do nothing until painting clears the flag.
    if (!(m_flags.fetch_or(kFlagRepaint, std::memory_order_acq_rel) & kFlagRepaint))
        repaintRequested();
}

void Pane::addDirty(const Rect& rect)
{
    if (rect.isEmpty())
        return;
    m_dirty.add(rect);
    requestRepaint();
}

// ---------------------------------------------------------------- forgetting

void Pane::clearRolesOf(const Widget& widget)
{
    if (m_hovered == &widget)
        m_hovered = nullptr;
    // Losing the pressed widget also ends the held-button state.
    if (m_pressed == &widget) {
        m_pressed = nullptr;
        m_buttonHeld = false;
    }
    if (m_focus == &widget)
        m_focus = nullptr;
    if (m_input == &widget)
        m_input = nullptr;
    UIA::DragState::instance().forgetAsTarget(&widget);
}

// Clears roles for the whole subtree but leaves countdowns, unlike forgetSubtree.
void Pane::releaseRoles(Widget& widget)
{
    clearRolesOf(widget);
    for (auto& child : widget.children())
        releaseRoles(*child);
}

void Pane::forgetWidget(Widget& widget)
{
    clearRolesOf(widget);
    auto it = m_countdowns.find(&widget);
    if (it != m_countdowns.end()) {
        // During a tick the entry is only zeroed; the tick removes it.
        if (m_ticking)
            it->second.ticks = 0;
        else
            m_countdowns.erase(it);
    }
}

void Pane::forgetSubtree(Widget& widget)
{
    forgetWidget(widget);
    for (auto& child : widget.children())
        forgetSubtree(*child);
}

// ---------------------------------------------------------------- states

void Pane::setFocus(Widget* widget)
{
    if (m_focus == widget)
        return;
    if (m_focus)
        m_focus->requestRepaint();
    m_focus = widget;
    if (widget)
        widget->requestRepaint();
}

void Pane::setInput(Widget* widget)
{
    // Climbs to the nearest ancestor that takes keyboard input and is enabled through its
    // ancestors. If there is none, input is cleared.
    while (widget && !(widget->isKeyboardInput() && widget->isEnabled() && widget->isEnabledThroughAncestors()))
        widget = widget->parent();
    if (m_input == widget)
        return;
    if (m_input)
        m_input->requestRepaint();
    m_input = widget;
    if (widget)
        widget->requestRepaint();
}

// ---------------------------------------------------------------- pointer

Widget* Pane::widgetAtIn(Widget& widget, std::int32_t x, std::int32_t y) const
{
    // A hidden widget, or a point outside it, hides its whole subtree from hits.
    if (!widget.isVisible() || !widget.containsAbsolute(x, y))
        return nullptr;
    const auto& children = widget.zSortedChildren();
    // Children are tried topmost first. A widget that is not mouse sensitive or is disabled
    // returns null, so the hit can fall to its parent.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Widget* found = widgetAtIn(**it, x, y))
            return found;
    if (widget.isMouseSensitive() && widget.isEnabled() && widget.isEnabledThroughAncestors())
        return &widget;
    return nullptr;
}

Widget* Pane::widgetAt(std::int32_t x, std::int32_t y) const
{
    // Floating widgets lie above the tree, and the one added last is on top.
    for (auto it = m_floating.rbegin(); it != m_floating.rend(); ++it)
        if (Widget* found = widgetAtIn(**it, x, y))
            return found;
    return m_root ? widgetAtIn(*m_root, x, y) : nullptr;
}

void Pane::sendWidgetEvent(Widget& widget, int code, void* payload)
{
    // The widget may be removed by a slot it calls; keep it alive meanwhile.
    WidgetPtr keep = widget.weak_from_this().lock();
    // A drag source may consume the event, and then onEvent is not called.
    if (widget.handleDragSourceEvent(code, payload))
        return;
    widget.onEvent(code, payload);
}

void Pane::setHovered(Widget* widget, std::int32_t x, std::int32_t y, std::uint32_t modifiers)
{
    if (widget == m_hovered)
        return;
    if (Widget* previous = m_hovered) {
        // The old widget is cleared from m_hovered before its leave event, so a re-entrant call
        // sees nothing hovered. Coordinates are made relative to each receiving widget.
        m_hovered = nullptr;
        previous->requestRepaint();
        UIA::tPositionRecord record{relative(x, previous->absoluteX()), relative(y, previous->absoluteY()), modifiers};
        sendWidgetEvent(*previous, kWidgetLeft, &record);
    }
    // The leave handler may have changed the tree.
    if (widget && !(widget->pane() == this && widget->isEffectivelyVisible()))
        widget = nullptr;
    m_hovered = widget;
    if (widget) {
        widget->requestRepaint();
        UIA::tPositionRecord record{relative(x, widget->absoluteX()), relative(y, widget->absoluteY()), modifiers};
        sendWidgetEvent(*widget, kWidgetEntered, &record);
    }
}

void Pane::mouseMove(std::int32_t x, std::int32_t y, std::uint32_t modifiers)
{
    m_pointerX = x;
    m_pointerY = y;
    // When dragFromPress reports true, hover tracking is skipped for this move.
    if (dragFromPress(x, y))
        return;
    setHovered(widgetAt(x, y), x, y, modifiers);
}

void Pane::mouseLeave() { setHovered(nullptr, m_pointerX, m_pointerY, 0); }

void Pane::mouseButton(const UIA::tButtonRecord& record)
{
    m_pointerX = record.x;
    m_pointerY = record.y;
    Widget* under = widgetAt(record.x, record.y);
    setHovered(under, record.x, record.y, record.modifiers);
    // Uses the hover result, because the leave handler may have dropped the target.
    under = m_hovered;
    const std::int32_t b = record.button;
    if (record.kind == UIA::ButtonKind::kPress || record.kind == UIA::ButtonKind::kDoubleClick) {
        const bool doubleClick = record.kind == UIA::ButtonKind::kDoubleClick;
        // A press records the widget, button, place and time, whether or not a widget was hit.
        if (m_pressed)
            m_pressed->requestRepaint();
        m_pressed = under;
        m_buttonHeld = under != nullptr;
        m_pressWasDoubleClick = doubleClick;
        m_pressButton = b;
        m_pressX = record.x;
        m_pressY = record.y;
        m_pressMicroseconds = steadyMicroseconds();
        if (!under)
            return;
        under->requestRepaint();
        UIA::tButtonRecord local = record;
        local.x = relative(local.x, under->absoluteX());
        local.y = relative(local.y, under->absoluteY());
        sendWidgetEvent(*under, (doubleClick ? kWidgetDoubleClicked : kWidgetPressed) + b, &local);
        return;
    }
    if (record.kind != UIA::ButtonKind::kRelease)
        return;
    Widget* pressed = m_pressed;
    const bool wasDoubleClick = m_pressWasDoubleClick;
    m_pressed = nullptr;
    m_buttonHeld = false;
    m_pressWasDoubleClick = false;
    // Press state is cleared before any event is sent, so a release handler sees no pressed
    // widget.
    if (!pressed)
        return;
    WidgetPtr keep = pressed->weak_from_this().lock();
    pressed->requestRepaint();
    UIA::tButtonRecord local = record;
    local.x = relative(local.x, pressed->absoluteX());
    local.y = relative(local.y, pressed->absoluteY());
    sendWidgetEvent(*pressed, kWidgetReleased + b, &local);
    // The release handler may have removed it from this pane.
    if (!wasDoubleClick && pressed->pane() == this && widgetAt(record.x, record.y) == pressed)
        sendWidgetEvent(*pressed, kWidgetClicked + b, &local);
}

bool Pane::key(int code, void* payload)
{
    // Offers the key to the input widget, then to each ancestor until one handles it. It stops if
    // a handler removed the current widget from this pane.
    for (Widget* w = m_input; w; w = w->parent()) {
        WidgetPtr keep = w->weak_from_this().lock();
        if (w->onKey(code, payload))
            return true;
        if (w->pane() != this)
            break;
    }
    return false;
}

// ---------------------------------------------------------------- countdowns

void Pane::requestTimer(Widget& widget, std::int32_t ticks)
{
    // A repeated request replaces the count, and a negative count becomes zero. Zero entries are
    // erased at the end of the next tick.
    auto& entry = m_countdowns[&widget];
    entry.widget = widget.weak_from_this();
    entry.ticks = std::max(ticks, 0);
}

std::int32_t Pane::remainingTicks(const Widget& widget) const
{
    auto it = m_countdowns.find(const_cast<Widget*>(&widget));
    return it == m_countdowns.end() ? 0 : it->second.ticks;
}

void Pane::tick()
{
    m_ticking = true;
    // Keys are copied because onTimer may add or remove countdowns, so each entry is looked up
    // again.
    std::vector<Widget*> keys;
    keys.reserve(m_countdowns.size());
    for (auto& [widget, entry] : m_countdowns)
        keys.push_back(widget);
    for (Widget* key : keys) {
        auto it = m_countdowns.find(key);
        if (it == m_countdowns.end() || it->second.ticks <= 0)
            continue;
        WidgetPtr widget = it->second.widget.lock();
        // Gone or moved widgets are zeroed for removal. Hidden widgets keep their count paused.
        if (!widget || widget->pane() != this) {
            it->second.ticks = 0;
            continue;
        }
        if (!widget->isEffectivelyVisible())
            continue;
        // Each tick counts down by one, and onTimer fires on reaching zero. An entry that onTimer
        // re-arms survives the erase below.
        if (--it->second.ticks == 0)
            widget->onTimer();
    }
    m_ticking = false;
    std::erase_if(m_countdowns, [](const auto& entry) { return entry.second.ticks <= 0; });
}

// ---------------------------------------------------------------- update pass

void Pane::checkStyleGeneration()
{
    // Everything is restyled when the style set object, or its generation, differs from the last
    // update.
    const StyleSet& set = styleSet();
    if (&set == m_styleSeen && set.generation() == m_styleGeneration)
        return;
    m_styleSeen = &set;
    m_styleGeneration = set.generation();
    if (m_root)
        m_root->markSubtreeForRestyle();
    for (auto& widget : m_floating)
        widget->markSubtreeForRestyle();
}

// Skipping a hidden widget skips its whole subtree.
void Pane::visit(Widget& widget, bool parentMoved)
{
    if (!widget.isVisible())
        return;
    WidgetPtr keep = widget.weak_from_this().lock();
    // The first visit realizes the widget and calls its first-shown and shown hooks once.
    if (!widget.isRealized()) {
        widget.setRealized(true);
        widget.onFirstShown(true);
        widget.onShown(true);
    }
    widget.setEnabledThroughAncestors(widget.parent() ? widget.parent()->isEnabled() &&
                                                            widget.parent()->isEnabledThroughAncestors()
                                                      : true);
    if (widget.needsRestyle())
        widget.restyle();
    widget.zSortedChildren();
    bool moved = false;
    const bool neededLayout = widget.needsLayout();
    if (neededLayout || parentMoved) {
        const std::int32_t oldX = widget.absoluteX();
        const std::int32_t oldY = widget.absoluteY();
        const Rect oldRect = widget.rect();
        widget.updateAbsolutePosition();
        const bool clipChanged = widget.updateVisibleRect();
        moved = oldX != widget.absoluteX() || oldY != widget.absoluteY() || parentMoved || clipChanged;
        // Same clip, new size or place: both rectangles still need painting.
        if (!clipChanged && oldRect != widget.rect()) {
            addDirty(oldRect.intersected(widget.visibleRect()));
            addDirty(widget.visibleRect());
        }
        if (neededLayout) {
            widget.clearNeedsLayout();
            widget.layoutChildren();
            // After layout, the children are revisited as moved so their absolute positions are
            // recomputed.
            moved = true;
        }
    }
    // Copy: a hook may change the children.
    const std::vector<WidgetPtr> children = widget.children();
    // Children that a hook moved to another parent are skipped.
    for (const auto& child : children)
        if (child->parent() == &widget)
            visit(*child, moved);
    widget.onChildrenLaidOut();
    widget.afterLayout();
}

int Pane::update()
{
    checkStyleGeneration();
    int passes = 0;
    // The layout flag is cleared before each pass, so requests made during a pass cause another.
    // After kMaxUpdatePasses the remaining request is dropped. The return value is the number of
    // passes run.
    while (needsLayout() && passes < kMaxUpdatePasses) {
        m_flags.fetch_and(~kFlagLayout, std::memory_order_acq_rel);
        ++passes;
        if (m_root)
            visit(*m_root, false);
        const std::vector<WidgetPtr> floating = m_floating;
        for (const auto& widget : floating)
            visit(*widget, false);
    }
    if (passes == kMaxUpdatePasses)
        m_flags.fetch_and(~kFlagLayout, std::memory_order_acq_rel);
    if (passes > 0)
        requestRepaint();
    return passes;
}

// ---------------------------------------------------------------- painting

namespace {

bool meets(const Rect& rect, const std::vector<Rect>& region)
{
    return std::any_of(region.begin(), region.end(), [&](const Rect& r) { return r.intersects(rect); });
}

} // namespace

void Pane::paintWidget(Widget& widget, PaintContext& context)
{
    // Unrealized, hidden or fully clipped widgets paint nothing, and neither do their subtrees.
    if (widget.visibleRect().isEmpty() || !widget.isVisible() || !widget.isEffectivelyVisible()
        || !widget.isRealized())
        return;
    WidgetPtr keep = widget.weak_from_this().lock();
    Canvas& canvas = context.canvas;
    auto paintSelf = [&](bool foreground) {
        const std::int32_t x = canvas.originX(), y = canvas.originY();
        // The canvas origin moves to the widget's absolute position for its paint and is restored
        // after.
        canvas.setOrigin(widget.absoluteX(), widget.absoluteY());
        context.widgetRect = widget.rect();
        context.foreground = foreground;
        widget.paint(context);
        context.foreground = false;
        canvas.setOrigin(x, y);
    };
    // Widgets that draw a foreground paint after their children, others before. Floating children
    // are left to the pane's floating pass.
    if (!widget.drawsForeground())
        paintSelf(false);
    for (Widget* child : widget.zSortedChildren())
        if (!child->isFloating() && meets(child->visibleRect(), context.region))
            paintWidget(*child, context);
    if (widget.drawsForeground())
        paintSelf(true);
    widget.takeDirtyMask();
}

void Pane::paint(Canvas& canvas, const std::vector<Rect>& region, int pass)
{
    PaintContext context{canvas, region, {}, false};
    // A floating-only pass takes the canvas scale as the pane's scale.
    if (pass == PassFloating)
        m_scale = canvas.scale();
    if ((pass == PassTree || pass == PassAll) && m_root) {
        for (const Rect& r : region) {
            // Each region rectangle is cleared within the root's visible rect, shifted into canvas
            // coordinates by the origin.
            const Rect cleared = r.intersected(m_root->visibleRect());
            canvas.clearRect({cleared.x - canvas.originX(), cleared.y - canvas.originY(), cleared.width,
                              cleared.height});
        }
        if (meets(m_root->visibleRect(), region))
            paintWidget(*m_root, context);
    }
    if (pass == PassFloating || pass == PassAll)
        for (auto& widget : std::vector<WidgetPtr>(m_floating))
            if (meets(widget->visibleRect(), region))
                paintWidget(*widget, context);
}

void Pane::paint(UIA::Picture& picture)
{
    // Pending dirty rectangles are discarded, and everything is painted as one region rectangle
    // INT32_MAX/2 on each side.
    m_flags.fetch_and(~kFlagRepaint, std::memory_order_acq_rel);
    m_dirty.clear();
    const Rect all{0, 0, INT32_MAX / 2, INT32_MAX / 2};
    BackgroundDrawingCanvas canvas(picture, m_scale);
    paint(canvas, {all}, PassAll);
}

std::vector<Rect> Pane::repaintDirty(UIA::Picture& picture)
{
    // Returns the rectangles it painted; the result is empty when nothing was dirty.
    m_flags.fetch_and(~kFlagRepaint, std::memory_order_acq_rel);
    std::vector<Rect> region = m_dirty.take();
    if (!region.empty()) {
        BackgroundDrawingCanvas canvas(picture, m_scale);
        paint(canvas, region, PassAll);
    }
    return region;
}

} // namespace VQ::VWL
