#pragma once
// The part of a pane that must be repainted: disjoint rectangles, so that a
// translucent fill painted once per rectangle never lands twice on a pixel.
#include "VQ/VWL/Widget/Rect.h"

#include <vector>

namespace VQ::VWL {

class DirtyRegion {
public:
    // Only the parts not yet covered are kept.
    void add(const Rect& rect);
    void clear() { m_rects.clear(); }
    bool isEmpty() const { return m_rects.empty(); }
    const std::vector<Rect>& rects() const { return m_rects; }
    std::vector<Rect> take();

private:
    std::vector<Rect> m_rects;
};

} // namespace VQ::VWL
