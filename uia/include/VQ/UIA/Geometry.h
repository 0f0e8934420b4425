/*
 * Integer point, size and half-open rectangle values, where any zero or negative extent counts as
 * empty.
 */
#pragma once
#include <algorithm>
#include <cstdint>

namespace VQ::UIA {

struct tPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const tPoint&, const tPoint&) = default;
};

struct tSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const tSize&, const tSize&) = default;
};

// Right and bottom are exclusive.
struct tRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const tRect&, const tRect&) = default;
};

// An empty operand is ignored rather than stretching toward the origin; {0,0,10,10} with
// {5,5,20,8} gives {0,0,20,10}.
inline tRect unite(const tRect& a, const tRect& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Disjoint or merely touching rectangles yield the all-zero rect; {0,0,10,10} and {10,0,20,10}
// meet only at x 10, so the result is {}.
inline tRect intersect(const tRect& a, const tRect& b)
{
    tRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    return r.empty() ? tRect{} : r;
}

} // namespace VQ::UIA
