/*
 * Lays out child widgets in a row or a column. The direction picks the main axis, children are
 * stacked along it with spacing and their outer margins, and each child is stretched across the
 * other axis. On every layout pass, layoutChildren first runs the optional breadth function, then
 * gives the flexible child whatever main-axis length the others leave, then positions every
 * laid-out child. While the length is marked as computed, outside writes to the main-axis size are
 * ignored. restyle reports any style entry that sets a size this bar also computes.
 */
#include "VQ/VWL/Widget/Bar.h"

#include "VQ/VWL/Style/StyleErrorListeners.h"
#include "VQ/VWL/Style/StyleSet.h"

#include <fmt/format.h>

#include <algorithm>

namespace VQ::VWL {

// Starts horizontal; setDirection later keeps this flag in step with isHorizontal().
Bar::Bar() { setBuiltInHorizontal(true); }

void Bar::setDirection(std::int32_t direction, std::string_view style)
{
    m_direction = direction;
    // The orientation flag follows the new direction before the style name changes. Layout is
    // requested even when the direction and the style are unchanged.
    setBuiltInHorizontal(isHorizontal());
    setStyleName(style);
    requestLayout();
}

// Only a changed value triggers layout; restyle may later replace it with the spacing style
// property.
void Bar::setSpacing(std::int32_t spacing)
{
    if (spacing != m_spacing) {
        m_spacing = spacing;
        requestLayout();
    }
}

void Bar::setFlexibleIndex(std::int32_t index)
{
    if (index != m_flexibleIndex) {
        m_flexibleIndex = index;
        requestLayout();
    }
}

// Sets the bar's cross-axis size to the largest outer extent of its visible children plus the
// bar's own margins. Example, horizontal bar: children 20 and 30 high, the second with outer
// margins 2+2, and bar margins 4+4 give max(20, 34) + 8 = 42. With no visible children it shrinks
// to its margins. It calls Widget::setWidth or setHeight directly, which bypasses the Bar
// overrides.
void Bar::standardBreadth(Bar& bar)
{
    std::int32_t breadth = 0;
    for (const auto& child : bar.children()) {
        if (!child->isVisible())
            continue;
        const Margins& o = child->outerMargin();
        // Sums are widened to 64 bits before saturate narrows them back to 32 bits.
        breadth = std::max(breadth, saturate(bar.isHorizontal()
                                                 ? std::int64_t(child->height()) + o.top + o.bottom
                                                 : std::int64_t(child->width()) + o.left + o.right));
    }
    const Margins& m = bar.margin();
    if (bar.isHorizontal())
        bar.Widget::setHeight(saturate(std::int64_t(breadth) + m.top + m.bottom));
    else
        bar.Widget::setWidth(saturate(std::int64_t(breadth) + m.left + m.right));
}

namespace {

// Only children that pass this test are stacked and counted against the flexible length. Hidden,
// explicitly positioned and floating children are skipped.
bool isLaidOut(const Widget& child)
{
    return child.isVisible() && child.isEffectivelyVisible() && !child.isExplicitlyPositioned() && !child.isFloating();
}

} // namespace

void Bar::sizeFlexibleChild()
{
    // A negative or out-of-range index means there is no flexible child, so nothing is resized.
    // The index counts all children, not only the laid-out ones.
    if (m_flexibleIndex < 0 || std::size_t(m_flexibleIndex) >= children().size())
        return;
    Widget& flexible = *children()[std::size_t(m_flexibleIndex)];
    const bool horizontal = isHorizontal();
    const Margins& m = margin();
    const Margins& fo = flexible.outerMargin();
    // Example, horizontal: width 300, bar margins 5+5, no outer margins, and two other children 80
    // and 60 wide with spacing 10 give 290 - 90 - 70 = 130. One spacing is taken per other child.
    std::int64_t length = horizontal ? std::int64_t(width()) - m.left - m.right - fo.left - fo.right
                                     : std::int64_t(height()) - m.top - m.bottom - fo.top - fo.bottom;
    for (const auto& child : children()) {
        if (child.get() == &flexible || !isLaidOut(*child))
            continue;
        const Margins& o = child->outerMargin();
        length -= horizontal ? std::int64_t(child->width()) + o.left + o.right + m_spacing
                             : std::int64_t(child->height()) + o.top + o.bottom + m_spacing;
    }
    if (horizontal)
        flexible.setWidth(saturate(length));
    else
        flexible.setHeight(saturate(length));
}

void Bar::stackChildren()
{
    const Margins& m = margin();
    const bool horizontal = isHorizontal();
    // Reversed directions fill from the far edge, less the bar's margin, towards the start.
    // Forward directions start at zero.
    const bool reversed = m_direction == DirectionRightToLeft || m_direction == DirectionBottomToTop;
    std::int64_t running = 0;
    if (m_direction == DirectionRightToLeft)
        running = std::int64_t(width()) - m.right;
    else if (m_direction == DirectionBottomToTop)
        running = std::int64_t(height()) - m.bottom;
    for (const auto& child : children()) {
        if (!isLaidOut(*child))
            continue;
        const Margins& o = child->outerMargin();
        std::int64_t x = o.left, y = o.top;
        if (horizontal) {
            if (reversed) {
                // Right-to-left example: width 200, right margin 10, child 50 wide with outer
                // margins 3: x = 190 - 50 - 3 = 137, and the next child ends at 137 - 3 - spacing.
                x = running - child->width() - o.right;
                running = x - o.left - m_spacing;
            } else {
                x = running + o.left;
                running += std::int64_t(child->width()) + o.left + o.right + m_spacing;
            }
        } else {
            if (reversed) {
                y = running - child->height() - o.bottom;
                running = y - o.top - m_spacing;
            } else {
                y = running + o.top;
                running += std::int64_t(child->height()) + o.top + o.bottom + m_spacing;
            }
        }
        // On the cross axis the child sits at its own leading outer margin and is stretched to the
        // bar's inner size less its outer margins.
        child->setPosition(saturate(x), saturate(y));
        if (horizontal)
            child->setHeight(saturate(std::int64_t(height()) - m.top - m.bottom - o.top - o.bottom));
        else
            child->setWidth(saturate(std::int64_t(width()) - m.left - m.right - o.left - o.right));
    }
}

void Bar::layoutChildren()
{
    // Breadth comes first so the cross size used by stackChildren is current. The flexible child
    // is sized before stacking so the positions use its new length.
    if (m_breadthFunction)
        m_breadthFunction(*this);
    sizeFlexibleChild();
    stackChildren();
}

void Bar::afterLayout()
{
    // Runs again after the pane has visited the children, because their sizes may have changed
    // during their own layout.
    if (m_breadthFunction)
        m_breadthFunction(*this);
    Widget::afterLayout();
}

void Bar::setWidth(std::int32_t width)
{
    // While the length is computed, outside writes to the main-axis size are dropped. The
    // cross-axis size always passes through.
    if (m_lengthComputed && isHorizontal())
        return;
    Widget::setWidth(width);
}

void Bar::setHeight(std::int32_t height)
{
    if (m_lengthComputed && !isHorizontal())
        return;
    Widget::setHeight(height);
}

void Bar::restyle()
{
    static const InternedName kSpacing("spacing");
    // The current spacing is the fallback when the style gives none.
    m_spacing = styleLength(kSpacing, m_spacing);
    Widget::restyle();
    warnContradictions();
}

void Bar::warnContradictions()
{
    static const InternedName kWidth("width"), kHeight("height");
    const InternedName breadthName = isHorizontal() ? kHeight : kWidth;
    const InternedName lengthName = isHorizontal() ? kWidth : kHeight;
    // Formats a style entry's location as sheet:line.
    auto where = [](const StyleSet::tEntry& entry) {
        return fmt::format("{0}:{1}", entry.selector->sheet, entry.selector->line);
    };
    if (m_breadthFunction) {
        if (const auto* entry = styleSet().lookup(*this, breadthName))
            StyleErrorListeners::notify(fmt::format(
                "Layout contradiction - {0} of Bar {1} is given at line {2} of the stylesheet but also computed "
                "automatically by styleBreadthXXX!!!",
                breadthName.text(), id().text(), where(*entry)));
    }
    if (m_lengthComputed) {
        if (m_flexibleIndex >= 0)
            StyleErrorListeners::notify(fmt::format(
                " Layout contradiction - Bar {0} has a flexible element, but is also computed automatically by "
                "styleLengthXXX!!!",
                id().text()));
        if (const auto* entry = styleSet().lookup(*this, lengthName))
            StyleErrorListeners::notify(fmt::format(
                "Layout contradiction - {0} of Bar {1} is given at line {2} of the stylesheet but also computed "
                "automatically by styleLengthXXX!!!",
                lengthName.text(), id().text(), where(*entry)));
    }
}

} // namespace VQ::VWL
