#include "VQ/VWL/Widget/Bar.h"

#include "VQ/VWL/Style/StyleErrorListeners.h"
#include "VQ/VWL/Style/StyleSet.h"

#include <fmt/format.h>

#include <algorithm>

namespace VQ::VWL {

Bar::Bar() { setBuiltInHorizontal(true); }

void Bar::setDirection(std::int32_t direction, std::string_view style)
{
    m_direction = direction;
    setBuiltInHorizontal(isHorizontal());
    setStyleName(style);
    requestLayout();
}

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

void Bar::standardBreadth(Bar& bar)
{
    std::int32_t breadth = 0;
    for (const auto& child : bar.children()) {
        if (!child->isVisible())
            continue;
        const Margins& o = child->outerMargin();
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

void Bar::layoutChildren()
{
    if (m_breadthFunction)
        m_breadthFunction(*this);
}

void Bar::afterLayout()
{
    if (m_breadthFunction)
        m_breadthFunction(*this);
    Widget::afterLayout();
}

void Bar::setWidth(std::int32_t width)
{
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
    m_spacing = styleInt(kSpacing, m_spacing);
    Widget::restyle();
    warnContradictions();
}

void Bar::warnContradictions()
{
    static const InternedName kWidth("width"), kHeight("height");
    const InternedName breadthName = isHorizontal() ? kHeight : kWidth;
    const InternedName lengthName = isHorizontal() ? kWidth : kHeight;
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
