/*
 * Plans how a picture made at one scale is copied to a device at another, giving the destination
 * and source rectangles and whether the copy must stretch.
 */
#include "VQ/UIA/Window/DeviceContext.h"

#include <cmath>

namespace VQ::UIA {

namespace {

std::int32_t scaled(std::int32_t value, double factor)
{
    return static_cast<std::int32_t>(std::lround(value * factor));
}

} // namespace

tBlitPlan planBlit(int width, int height, float pictureScale, float exactScale, tRect paintRect)
{
    // Non-positive scales are treated as 1.
    const double picture = pictureScale > 0 ? pictureScale : 1.0;
    const double exact = exactScale > 0 ? exactScale : 1.0;
    // Picture size is unscaled and then rescaled, rounding at each step: width 200 at picture
    // scale 2 and exact scale 1.5 gives 100, then 150.
    const std::int32_t deviceWidth = scaled(scaled(width, 1.0 / picture), exact);
    const std::int32_t deviceHeight = scaled(scaled(height, 1.0 / picture), exact);
    tRect destination = paintRect;
    // A zero right or bottom in paintRect means up to the device edge.
    if (destination.right == 0)
        destination.right = deviceWidth;
    if (destination.bottom == 0)
        destination.bottom = deviceHeight;
    tBlitPlan plan;
    if (deviceWidth == width && deviceHeight == height) {
        plan.destination = intersect(destination, {0, 0, width, height});
        plan.source = plan.destination;
        return plan;
    }
    // Maps device coordinates back to picture coordinates: with the numbers above the factor is
    // 2/1.5, so device right 150 becomes source right 200.
    const double factor = picture / exact;
    plan.destination = intersect(destination, {0, 0, deviceWidth, deviceHeight});
    plan.source = intersect({scaled(plan.destination.left, factor), scaled(plan.destination.top, factor),
                             scaled(plan.destination.right, factor), scaled(plan.destination.bottom, factor)},
                            {0, 0, width, height});
    plan.stretched = true;
    return plan;
}

} // namespace VQ::UIA
