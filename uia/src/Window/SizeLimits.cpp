/*
 * Turns a window's logical size limits into the physical outer sizes used for tracking, frame
 * included.
 */
#include "VQ/UIA/Window/SizeLimits.h"

#include "VQ/UIA/Window/WindowScale.h"

#include <algorithm>

namespace VQ::UIA {

namespace {

// Logical client size scaled to physical pixels, plus the frame's width and height.
tSize windowSize(std::int32_t width, std::int32_t height, float scale, tSize frame)
{
    return {toPhysical(width, scale) + frame.width, toPhysical(height, scale) + frame.height};
}

} // namespace

tTrackLimits computeTrackLimits(const std::optional<tSize>& fixedSize, float exactScale,
                                const tSizeLimits& answer, tSize frame, tTrackLimits defaults)
{
    // A fixed size pins minimum and maximum to the same outer size and ignores the answer.
    if (fixedSize) {
        const tSize size = windowSize(fixedSize->width, fixedSize->height, exactScale, frame);
        return {size, size};
    }
    tTrackLimits limits = defaults;
    if (answer.which & tSizeLimits::kMaximum) {
        const tSize size = windowSize(answer.maxWidth, answer.maxHeight, exactScale, frame);
        // The maximum is capped at kMaxTrackSize; the minimum below can only raise the defaults,
        // never lower them.
        limits.maximum = {std::min(size.width, kMaxTrackSize), std::min(size.height, kMaxTrackSize)};
    }
    if (answer.which & tSizeLimits::kMinimum) {
        const tSize size = windowSize(answer.minWidth, answer.minHeight, exactScale, frame);
        limits.minimum = {std::max(limits.minimum.width, size.width), std::max(limits.minimum.height, size.height)};
    }
    return limits;
}

} // namespace VQ::UIA
