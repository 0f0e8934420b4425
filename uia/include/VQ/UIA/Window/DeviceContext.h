#pragma once
// What a window hands to its paint handler (event 1000002): draws a finished
// picture into the part of the window being painted.
#include "VQ/UIA/Geometry.h"
#include "VQ/UIA/Window/PixelSource.h"

namespace VQ::UIA {

class DeviceContext {
public:
    DeviceContext() = default;
    virtual ~DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Only while painting; the picture's alpha is not used. False outside
    // painting or when the picture is empty.
    virtual bool drawPicture(const PixelSource& picture, bool layered = false) = 0;
    virtual float pictureScale() const = 0;
    // The physical rectangle being painted.
    virtual tRect paintRect() const = 0;
};

// How a picture of W x H physical pixels at pictureScale lands on a paint
// rectangle at exactScale: copied one to one when its device size is W x H,
// else stretched from the matching source rectangle.
struct tBlitPlan {
    tRect source;
    tRect destination;
    bool stretched = false;
    friend bool operator==(const tBlitPlan&, const tBlitPlan&) = default;
};

// An empty right or bottom edge of the paint rectangle means the device size.
tBlitPlan planBlit(int width, int height, float pictureScale, float exactScale, tRect paintRect);

} // namespace VQ::UIA
