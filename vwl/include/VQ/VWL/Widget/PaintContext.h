#pragma once
// One paint of a pane: the canvas and the region to repaint (disjoint
// rectangles in design pixels). Every drawing step of a widget runs once per
// dirty rectangle that meets the widget, clipped to that intersection.
#include "VQ/VWL/Widget/Canvas.h"
#include "VQ/VWL/Widget/Rect.h"

#include <vector>

namespace VQ::VWL {

struct PaintContext {
    Canvas& canvas;
    std::vector<Rect> region;
    // The widget being painted, absolute design pixels.
    Rect widgetRect;
    // Set while a widget that draws over its children paints.
    bool foreground = false;

    float scale() const { return canvas.scale(); }

    // Calls step() under each clip; the canvas origin is the widget's.
    template <typename Step>
    void forEachDirty(const Rect& area, Step step)
    {
        for (const Rect& dirty : region) {
            const Rect part = dirty.intersected(area);
            if (part.isEmpty())
                continue;
            canvas.setClip(Rect{part.x - canvas.originX(), part.y - canvas.originY(), part.width, part.height});
            step();
            canvas.restoreClip();
        }
    }
};

} // namespace VQ::VWL
