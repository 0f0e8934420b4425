/*
 * Drawing primitives for Picture. Coordinates are relative to the origin and are cut to
 * drawableArea, which is the clip or the whole picture; each pixel changes through blendPixel or
 * the fill helpers. Rectangles and straight edges go through clippedArea and fillArea. drawLine
 * steps pixel by pixel with integer error terms, and drawSmoothLine spreads each step over two
 * neighbouring pixels in 1/256-pixel fixed point.
 */
#include "VQ/UIA/Picture/ImageOperations.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VQ::UIA {

namespace {

std::int64_t clampTo32(std::int64_t value)
{
    return std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
}

} // namespace

// Returns an empty rectangle when nothing overlaps or there are no pixels. For example, x = -5 and
// w = 10 with origin 0 and an area starting at 0 give left 0, right 5.
Picture::tRect Picture::clippedArea(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const
{
    const tRect area = drawableArea();
    // 64-bit: origin plus coordinates plus extents may pass the int32 range.
    const std::int64_t left = std::int64_t(x) + m_origin.x;
    const std::int64_t top = std::int64_t(y) + m_origin.y;
    tRect r{std::int32_t(clampTo32(std::max<std::int64_t>(left, area.left))),
            std::int32_t(clampTo32(std::max<std::int64_t>(top, area.top))),
            std::int32_t(clampTo32(std::min<std::int64_t>(left + w, area.right))),
            std::int32_t(clampTo32(std::min<std::int64_t>(top + h, area.bottom)))};
    if (r.empty() || !m_pixels)
        return {};
    return r;
}

void Picture::fillAll(std::uint32_t colour)
{
    if (m_pixels)
        ImageOperations::setPixels(m_pixels, std::size_t(m_width) * std::size_t(m_height), colour);
}

// Source-over for straight alpha: the result alpha is a + e * alpha / 255, and each channel is
// weighted by both alphas. For example, red 255 at alpha 128 over opaque black gives alpha 128 +
// 127 = 255 and red (32640 + 127) / 255 = 128.
void Picture::blendPixel(std::uint32_t* target, std::uint32_t colour)
{
    const std::uint32_t a = Pixel::alpha(colour);
    if (a == 255) {
        *target = colour;
        return;
    }
    const std::uint32_t pixel = *target;
    const std::uint32_t alpha = Pixel::alpha(pixel);
    const std::uint32_t e = 255 - a;
    const std::uint32_t blended = a + (e * alpha + 127) / 255;
    // When both pixels are fully transparent, the result is the zero pixel.
    if (blended == 0) {
        *target = 0;
        return;
    }
    auto channel = [&](std::uint32_t c, std::uint32_t C) {
        // The min keeps rounding from passing 255.
        return std::min<std::uint32_t>((c * a + blended / 2 + (alpha * (C * e) + 127) / 255) / blended, 255);
    };
    *target = Pixel::make(std::min<std::uint32_t>(blended, 255), channel(Pixel::red(colour), Pixel::red(pixel)),
                          channel(Pixel::green(colour), Pixel::green(pixel)),
                          channel(Pixel::blue(colour), Pixel::blue(pixel)));
}

void Picture::plot(std::int32_t x, std::int32_t y, std::uint32_t colour)
{
    if (Pixel::alpha(colour) == 0 || !m_pixels)
        return;
    // Computed in 64 bits, so adding the origin cannot overflow.
    const std::int64_t px = std::int64_t(x) + m_origin.x;
    const std::int64_t py = std::int64_t(y) + m_origin.y;
    const tRect area = drawableArea();
    if (px < area.left || px >= area.right || py < area.top || py >= area.bottom)
        return;
    blendPixel(row(std::int32_t(py)) + px, colour);
}

// Expects an area in picture coordinates that lies inside the picture, as clippedArea returns; it
// does no clipping itself.
void Picture::fillArea(const tRect& area, std::uint32_t colour)
{
    if (area.empty())
        return;
    const std::uint32_t a = Pixel::alpha(colour);
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        std::uint32_t* line = row(y) + area.left;
        if (a == 255) {
            ImageOperations::setPixels(line, std::size_t(area.width()), colour);
            continue;
        }
        // One call per row: every pixel's result is independent of the others,
        // so splitting the row into shorter runs would change nothing but speed.
        ImageOperations::composeOverColour(colour, line, std::size_t(area.width()));
    }
}

void Picture::fillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour)
{
    if (Pixel::alpha(colour) == 0 || w <= 0 || h <= 0)
        return;
    fillArea(clippedArea(x, y, w, h), colour);
}

void Picture::drawHorizontalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour)
{
    fillRect(x, y, length, 1, colour);
}

void Picture::drawVerticalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour)
{
    fillRect(x, y, 1, length, colour);
}

// For example, w = 1 and h = 5 draw the top edge, the bottom edge and one vertical of length 3.
// The second vertical is skipped because it would cover the same column.
void Picture::drawRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour)
{
    if (w <= 0 || h <= 0)
        return;
    // Each edge is clipped on its own, so an edge cut away by the clip is
    // not replaced by the clip's border.
    drawHorizontalLine(x, y, w, colour);
    // clampTo32 keeps y + h - 1 within int32.
    if (h >= 2)
        drawHorizontalLine(x, std::int32_t(clampTo32(std::int64_t(y) + h - 1)), w, colour);
    if (h >= 3) {
        drawVerticalLine(x, y + 1, h - 2, colour);
        if (w >= 2)
            drawVerticalLine(std::int32_t(clampTo32(std::int64_t(x) + w - 1)), y + 1, h - 2, colour);
    }
}

// Integer line stepping that stops on reaching (x1, y1) without plotting it. For example, (0, 0)
// to (3, 0) plots x = 0, 1 and 2, and equal endpoints plot nothing.
void Picture::drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t colour)
{
    // 64-bit steps: the endpoints may be anywhere in the int32 range.
    std::int64_t x = x0, y = y0;
    const std::int64_t dx = std::llabs(std::int64_t(x1) - x0), sx = x0 < x1 ? 1 : -1;
    const std::int64_t dy = -std::llabs(std::int64_t(y1) - y0), sy = y0 < y1 ? 1 : -1;
    if (!m_pixels || Pixel::alpha(colour) == 0)
        return;
    const tRect area = drawableArea();
    std::int64_t error = dx + dy;
    while (x != x1 || y != y1) {
        const std::int64_t px = x + m_origin.x, py = y + m_origin.y;
        // Outside the area, the walk ends once a moving axis has passed the area's far side, since
        // later steps only go further.
        if (px >= area.left && px < area.right && py >= area.top && py < area.bottom)
            blendPixel(row(std::int32_t(py)) + px, colour);
        else if ((dx != 0 && (sx > 0 ? px >= area.right : px < area.left))
                 || (dy != 0 && (sy > 0 ? py >= area.bottom : py < area.top)))
            return; // moving away from the drawable area for good
        const std::int64_t twice = 2 * error;
        // error weighs x steps against y steps; a diagonal step takes both branches in one pass.
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void Picture::drawSmoothLine(float x0, float y0, float x1, float y1, std::uint32_t colour)
{
    // The colour's alpha is shared out among the touched pixels by coverage.
    const std::uint32_t budget = Pixel::alpha(colour);
    if (!m_pixels || budget == 0 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1)
        || !std::isfinite(y1))
        return;
    // Far outside any picture: nothing to draw, and the walk below stays bounded.
    constexpr float kLimit = 1 << 24;
    if (std::fabs(x0) > kLimit || std::fabs(y0) > kLimit || std::fabs(x1) > kLimit || std::fabs(y1) > kLimit)
        return;
    const tRect area = drawableArea();
    const float ox = float(m_origin.x), oy = float(m_origin.y);
    // Bounding-box rejection is done only with a clip; otherwise put tests each pixel.
    if (m_clipEnabled) {
        const float left = std::min(x0, x1) + ox, right = std::max(x0, x1) + ox;
        const float top = std::min(y0, y1) + oy, bottom = std::max(y0, y1) + oy;
        if (right < float(area.left) - 1 || left > float(area.right) || bottom < float(area.top) - 1
            || top > float(area.bottom))
            return;
    }
    // The major axis is the longer one, so each major step touches two cells on the minor axis.
    const bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    // Work in (major, minor) coordinates.
    float a0 = steep ? y0 : x0, b0 = steep ? x0 : y0, a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    // Rounded to nearest, with half values rounded away from zero.
    const std::int64_t start = std::lround(a0), end = std::lround(a1);
    const std::int64_t length = end - start;
    // Minor position in 1/256 pixel; step i lies at (B0 * L + (B1 - B0) * i) / L.
    const std::int64_t minor0 = std::llround(b0 * 256), minor1 = std::llround(b1 * 256);
    // Dividing a position by this gives whole minor pixels. With length 0 it is 256, so the single
    // position is minor0 in 1/256.
    const std::int64_t denominator = std::max<std::int64_t>(length, 1) * 256;
    // The end pixels carry only the part of them that the line covers, in 1/256.
    const std::int64_t startCover = std::clamp<std::int64_t>(std::llround((float(start) + 0.5f - a0) * 256), 0, 256);
    const std::int64_t endCover = std::clamp<std::int64_t>(std::llround((a1 - (float(end) - 0.5f)) * 256), 0, 256);

    auto put = [&](std::int64_t major, std::int64_t minor, std::int64_t coverage) {
        if (coverage <= 0)
            return;
        const std::int64_t px = (steep ? minor : major) + m_origin.x;
        const std::int64_t py = (steep ? major : minor) + m_origin.y;
        if (px < area.left || px >= area.right || py < area.top || py >= area.bottom)
            return;
        // A coverage of 65536, that is 256 * 256, gives an alpha equal to the colour's.
        const std::uint32_t alpha = std::uint32_t(std::int64_t(budget) * coverage / 65536);
        if (alpha > 0)
            blendPixel(row(std::int32_t(py)) + px, (colour & 0x00FFFFFFu) | (alpha << 24));
    };
    for (std::int64_t i = 0; i <= length; ++i) {
        // For example, b0 = 0, b1 = 1 and length 2 give minor1 = 256 and denominator 512. Step 1
        // lies at 256: cell 0, fraction 256 and far 128, so half goes to cell 0 and half to cell
        // 1.
        const std::int64_t position = minor0 * std::max<std::int64_t>(length, 1) + (minor1 - minor0) * i;
        // floor division: positions may be negative
        std::int64_t cell = position / denominator;
        std::int64_t fraction = position % denominator;
        // For example, position -1 with denominator 512 truncates to cell 0, fraction -1, which is
        // corrected here to cell -1, fraction 511.
        if (fraction < 0) {
            fraction += denominator;
            --cell;
        }
        std::int64_t endWeight = 256;
        // A single-step line is weighted by its own length along the major axis.
        if (i == 0)
            endWeight = length == 0 ? std::clamp<std::int64_t>(std::llround((a1 - a0) * 256), 0, 256) : startCover;
        else if (i == length)
            endWeight = endCover;
        // Coverage in 1/65536: 256 for the step times 256 for the end weight.
        const std::int64_t far = fraction * 256 / denominator;
        put(start + i, cell, (256 - far) * endWeight);
        put(start + i, cell + 1, far * endWeight);
    }
}

} // namespace VQ::UIA
