/*
 * Stores a rectangle as position plus extents in 32 bits, but computes its edges in 64 bits.
 * Intersection clips the edges and rebuilds a rectangle through fromEdges, which turns a
 * non-positive span into an empty rectangle and caps extents at INT32_MAX.
 */
#pragma once
// A rectangle in design pixels; 64-bit edge arithmetic keeps huge skin values
// from wrapping.
#include <algorithm>
#include <cstdint>

namespace VQ::VWL {

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const Rect&) const = default;
    // Empty means either extent is zero or negative, not only zero; intersected treats such an
    // operand as having no area.
    bool isEmpty() const { return width <= 0 || height <= 0; }
    std::int64_t right() const { return std::int64_t(x) + width; }
    std::int64_t bottom() const { return std::int64_t(y) + height; }

    static Rect fromEdges(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
    {
        // Crossed or touching edges give the default empty rectangle, e.g. left 10 and right 5.
        if (right <= left || bottom <= top)
            return {};
        return {std::int32_t(left), std::int32_t(top), std::int32_t(std::min<std::int64_t>(right - left, INT32_MAX)),
                std::int32_t(std::min<std::int64_t>(bottom - top, INT32_MAX))};
    }
    Rect intersected(const Rect& other) const
    {
        if (isEmpty() || other.isEmpty())
            return {};
        // Example: {0,0,10,10} with {5,5,10,10} gives edges 5,5,10,10, so {5,5,5,5}; disjoint
        // rectangles reach fromEdges with right <= left and come back empty.
        return fromEdges(std::max<std::int64_t>(x, other.x), std::max<std::int64_t>(y, other.y),
                         std::min(right(), other.right()), std::min(bottom(), other.bottom()));
    }
    bool intersects(const Rect& other) const { return !intersected(other).isEmpty(); }
};

} // namespace VQ::VWL
