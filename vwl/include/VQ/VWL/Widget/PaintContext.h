#pragma once
// What a widget paints on: the pane's picture, the widget's rectangle in it
// (device pixels) and the scale factor.
#include "VQ/UIA/Picture/Picture.h"

namespace VQ::VWL {

struct PaintContext {
    UIA::Picture& picture;
    UIA::Picture::tRect rect;
    float scale = 1.0f;
};

} // namespace VQ::VWL
