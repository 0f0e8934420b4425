/*
 * Computes where a copy from source into destination may land. The requested rectangle is
 * normalised, moved by both origins, and cut to the destination clip and the source bounds. It is
 * returned as absolute positions in both pictures, or as an empty result when nothing remains.
 */
#include "VQ/UIA/Picture/PictureCombiner.h"

#include <algorithm>

namespace VQ::UIA {

CombineArea combineArea(const Picture& destination, std::int32_t dstX, std::int32_t dstY, std::int32_t width,
                        std::int32_t height, const Picture& source, std::int32_t srcX, std::int32_t srcY)
{
    // 64-bit throughout: callers pass coordinates from anywhere in the int32 range.
    std::int64_t dx = dstX, dy = dstY, sx = srcX, sy = srcY, w = width, h = height;
    // A negative extent reaches backwards: width -3 at x 10 becomes width 3 at x 7.
    if (w < 0) {
        dx += w;
        sx += w;
        w = -w;
    }
    if (h < 0) {
        dy += h;
        sy += h;
        h = -h;
    }
    dx += destination.origin().x;
    dy += destination.origin().y;
    sx += source.origin().x;
    sy += source.origin().y;

    // Trims pos to [low, high) and moves the paired coordinate by the same amount, so source and
    // destination stay aligned. For example, dx -5 with low 0 and w 20 gives dx 0, w 15 and sx +
    // 5.
    auto cut = [&](std::int64_t& pos, std::int64_t& other, std::int64_t& extent, std::int64_t low,
                   std::int64_t high) {
        if (pos < low) {
            extent -= low - pos;
            other += low - pos;
            pos = low;
        }
        extent = std::min(extent, high - pos);
    };
    const Picture::tRect clip = destination.clipEnabled() ? destination.clip() : destination.bounds();
    cut(dx, sx, w, clip.left, clip.right);
    cut(dy, sy, h, clip.top, clip.bottom);
    // Reading outside the source would read outside its buffer.
    cut(sx, dx, w, 0, source.width());
    cut(sy, dy, h, 0, source.height());
    if (w <= 0 || h <= 0 || !destination.pixels() || !source.pixels())
        return {};
    return {std::int32_t(dx), std::int32_t(dy), std::int32_t(sx), std::int32_t(sy), std::int32_t(w),
            std::int32_t(h)};
}

} // namespace VQ::UIA
