#pragma once
// What of a window waits to be painted and presented: a short list of
// physical rectangles. Each is presented on its own, so a small change far
// from another is not widened to the box around both.
#include "VQ/UIA/Geometry.h"

#include <cstddef>
#include <vector>

namespace VQ::UIA {

class InvalidArea {
public:
    // Past this many rectangles they merge into their bounding box: one
    // large present is cheaper than very many small ones.
    static constexpr std::size_t kMaxRects = 32;

    // Empty rectangles are ignored; one inside another adds nothing.
    void add(const tRect& rect);
    bool empty() const { return m_rects.empty(); }
    const std::vector<tRect>& rects() const { return m_rects; }
    tRect bounds() const;
    std::vector<tRect> take();

private:
    std::vector<tRect> m_rects;
};

} // namespace VQ::UIA
