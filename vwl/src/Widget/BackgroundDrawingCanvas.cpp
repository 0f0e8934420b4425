/*
 * Draws widget backgrounds, pictures and text onto a target picture, taking logical coordinates
 * that setOrigin shifts and m_scale multiplies into device pixels. A stack of device-space clip
 * rectangles, always holding the whole target at its bottom, narrows with each setClip and is
 * mirrored into the target by applyClip. Calls to setClip and restoreClip are meant to come in
 * pairs, and the destructor clears the target's clip. Pictures are split into vertically stacked
 * frames and copied by nearest pixel, either 1:1 at a scaled position or as a nine-slice stretched
 * over a scaled rectangle. Vertical text is drawn by turning the visible part of the target into a
 * temporary picture, drawing horizontally there and turning it back.
 */
#include "VQ/VWL/Widget/BackgroundDrawingCanvas.h"

#include "VQ/VWL/Style/LazyPicture.h"

#include "VQ/UIA/Font/Font.h"
#include "VQ/UIA/Picture/ImageOperations.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PictureCombiner.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <algorithm>
#include <cmath>

namespace VQ::VWL {

namespace {

std::int32_t clamp32(std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// Saturates instead of overflowing; a NaN also gives INT32_MAX, since both comparisons fail. For
// example, v 3 at scale 1.5 gives 4.5, which lround makes 5.
std::int32_t roundScaled(std::int64_t v, float scale)
{
    const double scaled = double(v) * double(scale);
    if (!(scaled < double(INT32_MAX)))
        return INT32_MAX;
    if (!(scaled > double(INT32_MIN)))
        return INT32_MIN;
    return std::int32_t(std::lround(scaled));
}

// The device rectangle of frame `frame` in a picture of stacked frames;
// empty when the frame does not exist.
Rect frameArea(const UIA::Picture& picture, std::int32_t frame)
{
    // Leftover rows after the integer division are never drawn. A picture 100 high with 3 frames
    // has frames 33 high, with frame 2 at y 66.
    const std::int32_t frames = std::max(1, picture.frameCount());
    if (frame < 0 || frame >= frames || !picture.pixels())
        return {};
    const std::int32_t height = picture.height() / frames;
    return Rect{0, frame * height, picture.width(), height};
}

// Copies source cells onto destination cells, scaled by nearest pixel, inside
// `clip` (device pixels, already within the target).
template <typename Combine>
void blit(UIA::Picture& target, const Rect& clip, const UIA::Picture& source, const Rect& from, const Rect& to,
          Combine combine)
{
    if (from.isEmpty() || to.isEmpty())
        return;
    const Rect area = to.intersected(clip);
    if (area.isEmpty())
        return;
    for (std::int64_t y = area.y; y < area.bottom(); ++y) {
        // 64-bit products keep the mapping from overflowing. Stretching width 10 to 20, target
        // offset 7 reads source column 7 * 10 / 20 = 3.
        const std::int64_t sy = from.y + (y - to.y) * from.height / to.height;
        const std::uint32_t* sourceRow = source.row(std::int32_t(sy));
        std::uint32_t* targetRow = target.row(std::int32_t(y));
        for (std::int64_t x = area.x; x < area.right(); ++x) {
            const std::int64_t sx = from.x + (x - to.x) * from.width / to.width;
            targetRow[x] = combine(sourceRow[sx], targetRow[x]);
        }
    }
}

// Splits an extent into lead, middle and tail, the fixed parts first cut to
// what there is.
struct tSpan {
    std::int32_t lead, tail;
};

// The lead is cut first and the tail gets what remains. Lead 8 and tail 8 on an extent of 10 give
// 8 and 2; a negative extent gives 0 and 0.
tSpan fitBorders(std::int32_t lead, std::int32_t tail, std::int32_t extent)
{
    lead = std::clamp(lead, 0, std::max(extent, 0));
    tail = std::clamp(tail, 0, std::max(extent - lead, 0));
    return {lead, tail};
}

template <typename Combine>
void drawNineSlice(UIA::Picture& target, const Rect& clip, const UIA::Picture& picture, const Rect& frame,
                   const Rect& to, Combine combine)
{
    // Margins count only on sliced axes; an unsliced axis has one cell spanning the whole frame,
    // which is stretched.
    const bool across = picture.sliceFlags() & UIA::PictureProperties::kSliceLeftRight;
    const bool down = picture.sliceFlags() & UIA::PictureProperties::kSliceTopBottom;
    const tSpan sx = fitBorders(across ? picture.marginLeft() : 0, across ? picture.marginRight() : 0, frame.width);
    const tSpan sy = fitBorders(down ? picture.marginTop() : 0, down ? picture.marginBottom() : 0, frame.height);
    // Borders wider than the target share it in proportion.
    auto shrink = [](tSpan s, std::int32_t extent) {
        const std::int64_t sum = std::int64_t(s.lead) + s.tail;
        if (sum <= extent)
            return s;
        // For example, lead 8 and tail 8 on a target 10 wide become 10 * 8 / 16 = 5 and 5.
        const auto lead = std::int32_t(sum ? std::int64_t(extent) * s.lead / sum : 0);
        return tSpan{lead, extent - lead};
    };
    const tSpan dx = shrink(sx, to.width), dy = shrink(sy, to.height);
    const std::int64_t sCols[4] = {frame.x, frame.x + sx.lead, frame.right() - sx.tail, frame.right()};
    const std::int64_t sRows[4] = {frame.y, frame.y + sy.lead, frame.bottom() - sy.tail, frame.bottom()};
    const std::int64_t dCols[4] = {to.x, to.x + dx.lead, to.right() - dx.tail, to.right()};
    const std::int64_t dRows[4] = {to.y, to.y + dy.lead, to.bottom() - dy.tail, to.bottom()};
    // The corners map to cells of the same size when they fit, the edges stretch along one axis,
    // and the centre along both. Empty cells are skipped inside blit.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            blit(target, clip, picture, Rect::fromEdges(sCols[c], sRows[r], sCols[c + 1], sRows[r + 1]),
                 Rect::fromEdges(dCols[c], dRows[r], dCols[c + 1], dRows[r + 1]), combine);
}

auto overCombine(const UIA::Picture& picture)
{
    const bool alpha = picture.hasAlpha();
    // Pictures without alpha are copied over the destination, and those with alpha are blended
    // over it.
    return [alpha](std::uint32_t s, std::uint32_t d) { return alpha ? UIA::ImageOperations::overPixel(s, d) : s; };
}

bool stretches(const UIA::Picture& picture)
{
    return picture.sliceFlags() & (UIA::PictureProperties::kSliceLeftRight | UIA::PictureProperties::kSliceTopBottom);
}

} // namespace

// A non-finite or non-positive scale falls back to 1. The full-target clip is pushed first and is
// never popped.
BackgroundDrawingCanvas::BackgroundDrawingCanvas(UIA::Picture& target, float scale)
    : m_target(target), m_scale(std::isfinite(scale) && scale > 0 ? scale : 1.0f)
{
    m_clips.push_back(Rect{0, 0, target.width(), target.height()});
    applyClip();
}

BackgroundDrawingCanvas::~BackgroundDrawingCanvas() { m_target.clearClip(); }

void BackgroundDrawingCanvas::setOrigin(std::int32_t x, std::int32_t y)
{
    m_originX = x;
    m_originY = y;
}

// The origin is added in 64 bits before scaling, so the sum cannot overflow.
std::int32_t BackgroundDrawingCanvas::deviceX(std::int64_t x) const { return roundScaled(x + m_originX, m_scale); }
std::int32_t BackgroundDrawingCanvas::deviceY(std::int64_t y) const { return roundScaled(y + m_originY, m_scale); }

Rect BackgroundDrawingCanvas::deviceRect(const Rect& rect) const
{
    if (rect.isEmpty())
        return {};
    // Each edge is rounded on its own, so adjacent rectangles share edges without gaps. At scale
    // 1.5, x 1 width 1 maps to 2..3, and x 2 width 1 maps to 3..5.
    return Rect::fromEdges(deviceX(rect.x), deviceY(rect.y), deviceX(rect.right()), deviceY(rect.bottom()));
}

void BackgroundDrawingCanvas::applyClip()
{
    const Rect& c = m_clips.back();
    // The target's clip is given as edges, clamped back to 32 bits.
    m_target.setClip({c.x, c.y, clamp32(c.right()), clamp32(c.bottom())});
}

void BackgroundDrawingCanvas::setClip(const Rect& rect)
{
    // Intersecting with the current top means a nested clip can only narrow.
    m_clips.push_back(deviceRect(rect).intersected(m_clips.back()));
    applyClip();
}

void BackgroundDrawingCanvas::restoreClip()
{
    // restoreClip with nothing pushed leaves the bottom clip and only reapplies it.
    if (m_clips.size() > 1)
        m_clips.pop_back();
    applyClip();
}

void BackgroundDrawingCanvas::clearRect(const Rect& rect)
{
    const Rect area = deviceRect(rect).intersected(m_clips.back());
    // Writes transparent zero directly, so the clip stack is applied by intersection here.
    for (std::int64_t y = area.y; y < area.bottom(); ++y)
        std::fill_n(m_target.row(std::int32_t(y)) + area.x, area.width, 0u);
}

void BackgroundDrawingCanvas::fillRect(const Rect& rect, std::uint32_t colour)
{
    const Rect d = deviceRect(rect);
    if (!d.isEmpty())
        m_target.fillRect(d.x, d.y, d.width, d.height, colour);
}

void BackgroundDrawingCanvas::frameRect(const Rect& rect, std::uint32_t colour)
{
    const Rect d = deviceRect(rect);
    // The outline keeps its design width of one pixel: thicker when scaled.
    const std::int32_t thickness = std::max(1, roundScaled(1, m_scale));
    for (std::int32_t i = 0; i < thickness && 2 * i < std::min(d.width, d.height); ++i)
        m_target.drawRect(d.x + i, d.y + i, d.width - 2 * i, d.height - 2 * i, colour);
}

void BackgroundDrawingCanvas::drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                       std::uint32_t colour)
{
    // Unscaled lines keep the target's plain line drawing; scaled end points may fall between
    // pixels, so the smooth line is used.
    if (m_scale == 1.0f) {
        m_target.drawLine(deviceX(x0), deviceY(y0), deviceX(x1), deviceY(y1), colour);
        return;
    }
    m_target.drawSmoothLine(float(deviceX(x0)), float(deviceY(y0)), float(deviceX(x1)), float(deviceY(y1)), colour);
}

void BackgroundDrawingCanvas::drawHorizontalLine(std::int32_t x, std::int32_t y, std::int32_t length,
                                                 std::uint32_t colour)
{
    if (length <= 0)
        return;
    // At scale 1 the length is already in device pixels. Otherwise the end point is scaled through
    // drawLine, with the end clamped against overflow.
    if (m_scale == 1.0f)
        m_target.drawHorizontalLine(deviceX(x), deviceY(y), length, colour);
    else
        drawLine(x, y, clamp32(std::int64_t(x) + length), y, colour);
}

void BackgroundDrawingCanvas::drawVerticalLine(std::int32_t x, std::int32_t y, std::int32_t length,
                                               std::uint32_t colour)
{
    if (length <= 0)
        return;
    if (m_scale == 1.0f)
        m_target.drawVerticalLine(deviceX(x), deviceY(y), length, colour);
    else
        drawLine(x, y, x, clamp32(std::int64_t(y) + length), colour);
}

void BackgroundDrawingCanvas::setPixel(std::int32_t x, std::int32_t y, std::uint32_t colour)
{
    // A single device pixel, however large the scale.
    m_target.plot(deviceX(x), deviceY(y), colour);
}

void BackgroundDrawingCanvas::drawPicture(std::int32_t x, std::int32_t y, const UIA::Picture& picture,
                                          std::int32_t frame, std::optional<Rect> sourceClip)
{
    // sourceClip is relative to the frame's top-left and is cut to the frame.
    Rect from = frameArea(picture, frame);
    if (sourceClip)
        from = Rect{from.x + sourceClip->x, from.y + sourceClip->y, sourceClip->width, sourceClip->height}
                   .intersected(from);
    if (from.isEmpty())
        return;
    const std::int32_t dx = deviceX(x), dy = deviceY(y);
    // The source keeps its size in device pixels; only its position is scaled.
    const Rect to{dx, dy, from.width, from.height};
    blit(m_target, m_clips.back(), picture, from, to, overCombine(picture));
}

void BackgroundDrawingCanvas::drawPictureStretched(const Rect& rect, const UIA::Picture& picture, std::int32_t frame,
                                                   std::optional<Rect> sourceClip)
{
    Rect from = frameArea(picture, frame);
    if (sourceClip)
        from = Rect{from.x + sourceClip->x, from.y + sourceClip->y, sourceClip->width, sourceClip->height}
                   .intersected(from);
    const Rect to = deviceRect(rect);
    if (from.isEmpty() || to.isEmpty())
        return;
    // With no slice flags, all margins are zero and the whole frame is stretched to fill the
    // rectangle.
    drawNineSlice(m_target, m_clips.back(), picture, from, to, overCombine(picture));
}

void BackgroundDrawingCanvas::drawLazyPicture(const Rect& rect, const LazyPicture& lazy, std::int32_t frame)
{
    // The picture is fetched for the current scale. Sliced pictures fill the rectangle, and others
    // are drawn at its top-left at their own size.
    const auto picture = lazy.get(m_scale);
    if (!picture)
        return;
    if (stretches(*picture))
        drawPictureStretched(rect, *picture, frame);
    else
        drawPicture(rect.x, rect.y, *picture, frame);
}

void BackgroundDrawingCanvas::drawDyed(const Rect& rect, std::uint32_t dye, const UIA::Picture& picture,
                                       std::int32_t frame)
{
    const Rect from = frameArea(picture, frame);
    const UIA::PictureCombinerFunctors::DyeUsingAlphaMask tint(dye);
    // Each source pixel is combined with the destination by the dye functor in place of the usual
    // over-blending.
    auto combine = [&tint](std::uint32_t s, std::uint32_t d) { return tint.tint(s, d); };
    if (from.isEmpty())
        return;
    if (stretches(picture)) {
        const Rect to = deviceRect(rect);
        if (!to.isEmpty())
            drawNineSlice(m_target, m_clips.back(), picture, from, to, combine);
    } else {
        blit(m_target, m_clips.back(), picture, from, Rect{deviceX(rect.x), deviceY(rect.y), from.width, from.height},
             combine);
    }
}

void BackgroundDrawingCanvas::drawText(std::string_view text, const Rect& rect, UIA::Font& font,
                                       std::uint32_t colour, std::uint32_t alignment)
{
    const Rect d = deviceRect(rect);
    // Fully transparent text is skipped. The font's scale is set on every call before drawing.
    if (d.isEmpty() || UIA::Pixel::alpha(colour) == 0)
        return;
    font.setScale(m_scale);
    font.drawText(m_target, {d.x, d.y, clamp32(d.right()), clamp32(d.bottom())}, text, colour, alignment, 0);
}

void BackgroundDrawingCanvas::drawVerticalText(std::string_view text, const Rect& rect, UIA::Font& font,
                                               std::uint32_t colour, std::uint32_t alignment)
{
    const Rect d = deviceRect(rect);
    const Rect visible = d.intersected(m_clips.back());
    if (visible.isEmpty() || UIA::Pixel::alpha(colour) == 0)
        return;
    // The widget's left is the text's top, its bottom the text's left.
    std::uint32_t turned = 0;
    if (alignment & AlignLeft)
        turned |= AlignTop;
    else if (alignment & AlignRight)
        turned |= AlignBottom;
    if (alignment & AlignBottom)
        turned |= AlignLeft;
    else if (alignment & AlignTop)
        turned |= AlignRight;
    // Only the visible part is turned: a huge label must not cost a huge
    // picture. In the text's frame, target (x, y) is (d.bottom - 1 - y, x - d.x);
    // the part starts at (u0, v0) of that frame.
    const std::int64_t u0 = d.bottom() - visible.bottom();
    const std::int64_t v0 = std::int64_t(visible.x) - d.x;
    UIA::Picture turnedPicture;
    // The turned picture swaps width and height; if it cannot be allocated, nothing is drawn.
    if (!turnedPicture.resize(visible.height, visible.width))
        return;
    turnedPicture.fillAll(0);
    auto turnedOf = [&](std::int64_t x, std::int64_t y) {
        return turnedPicture.row(std::int32_t(x - d.x - v0)) + (d.bottom() - 1 - y - u0);
    };
    // The existing pixels are copied in first, so the text is drawn over the real background.
    for (std::int64_t y = visible.y; y < visible.bottom(); ++y)
        for (std::int64_t x = visible.x; x < visible.right(); ++x)
            *turnedOf(x, y) = m_target.row(std::int32_t(y))[x];
    font.setScale(m_scale);
    // The frame spans the whole label, d.height by d.width, shifted by (u0, v0) so that only its
    // visible part falls inside the turned picture.
    const UIA::tRect textFrame{std::int32_t(-u0), std::int32_t(-v0), std::int32_t(d.height - u0),
                               std::int32_t(d.width - v0)};
    font.drawText(turnedPicture, textFrame, text, colour, turned, 0);
    // Copies the result back through the same mapping, which touches only visible pixels.
    for (std::int64_t y = visible.y; y < visible.bottom(); ++y)
        for (std::int64_t x = visible.x; x < visible.right(); ++x)
            m_target.row(std::int32_t(y))[x] = *turnedOf(x, y);
}

} // namespace VQ::VWL
