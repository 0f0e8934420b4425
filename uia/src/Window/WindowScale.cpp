/*
 * Converts between logical and physical pixels. The exact scale is dpi/96 when per-monitor aware
 * with a positive dpi, else 1; picture scales round up, so 144 dpi gives 1.5 and 2.
 */
#include "VQ/UIA/Window/WindowScale.h"

#include <cmath>

namespace VQ::UIA {

float exactScaleFor(bool perMonitorAware, int dpi)
{
    return perMonitorAware && dpi > 0 ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

float pictureScaleFor(bool scaleWithDpi, float exactScale)
{
    return scaleWithDpi ? std::ceil(exactScale) : 1.0f;
}

float scaleChangeFor(bool scaleWithDpi, int dpi)
{
    return scaleWithDpi ? std::ceil(static_cast<float>(dpi) / 96.0f) : 1.0f;
}

std::int32_t toPhysical(std::int32_t logical, float exactScale)
{
    return static_cast<std::int32_t>(std::lround(logical * static_cast<double>(exactScale)));
}

std::int32_t toLogical(std::int32_t physical, float exactScale)
{
    // A scale of zero or less leaves the value unchanged instead of dividing by it.
    return exactScale > 0 ? static_cast<std::int32_t>(std::lround(physical / static_cast<double>(exactScale)))
                          : physical;
}

} // namespace VQ::UIA
