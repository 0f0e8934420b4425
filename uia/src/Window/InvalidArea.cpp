/*
 * Collects dirty rectangles without keeping any that another one contains, and falls back to a
 * single bounding box when too many accumulate.
 */
#include "VQ/UIA/Window/InvalidArea.h"

#include <algorithm>
#include <utility>

namespace VQ::UIA {

namespace {

bool contains(const tRect& outer, const tRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
           && inner.bottom <= outer.bottom;
}

} // namespace

void InvalidArea::add(const tRect& rect)
{
    if (rect.empty())
        return;
    if (std::any_of(m_rects.begin(), m_rects.end(), [&](const tRect& r) { return contains(r, rect); }))
        return;
    // A new rectangle removes every stored one it contains, so the list never holds nested pairs.
    std::erase_if(m_rects, [&](const tRect& r) { return contains(rect, r); });
    m_rects.push_back(rect);
    // Past kMaxRects the list collapses to one rectangle covering all of them, which keeps the
    // list bounded at the cost of precision.
    if (m_rects.size() > kMaxRects)
        m_rects = {bounds()};
}

tRect InvalidArea::bounds() const
{
    tRect box;
    for (const tRect& r : m_rects)
        box = unite(box, r);
    return box;
}

// Hands over the rectangles and leaves the list empty.
std::vector<tRect> InvalidArea::take() { return std::exchange(m_rects, {}); }

} // namespace VQ::UIA
