/*
 * Painting helpers that widgets share. They read picked style values of a given type, turn
 * alignment words into canvas alignment codes, and draw single-line text shortened to fit. They
 * also draw a MultilineText's wrapped lines with vertical alignment and a ".." marker on the last
 * line that fits, and paint Widget's background: fill, border, picture and dye mask. All drawing
 * goes through the paint context's forEachDirty, limited to the widget's visible rect.
 */
#include "VQ/VWL/Widget/PaintRecipes.h"

#include "VQ/VWL/Style/StyleCache.h"
#include "VQ/VWL/Widget/MultilineText.h"
#include "VQ/VWL/Widget/Pane.h"
#include "VQ/VWL/Widget/Widget.h"

#include "VQ/UIA/Font/Font.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <algorithm>
#include <cmath>

namespace VQ::VWL {

namespace {

// Insets by the margins; edge sums are formed in 64 bits.
Rect shrunk(const Rect& r, const Margins& m)
{
    return Rect::fromEdges(std::int64_t(r.x) + m.left, std::int64_t(r.y) + m.top, r.right() - m.right,
                           r.bottom() - m.bottom);
}

Rect moved(const Rect& r, const PropertyValue::tPoint& by)
{
    return {Widget::saturate(std::int64_t(r.x) + by.x), Widget::saturate(std::int64_t(r.y) + by.y), r.width,
            r.height};
}

// Gives a value only when the picked property exists and holds a T. A missing property or one of
// another type gives nullopt.
template <typename T>
std::optional<T> pickedAs(const Widget& widget, int property)
{
    if (auto value = widget.picked(property))
        if (const auto* v = std::get_if<T>(&value->value))
            return *v;
    return std::nullopt;
}

Canvas::eAlignment asCode(std::uint32_t code) { return Canvas::eAlignment(code); }

} // namespace

namespace DETAIL {

// An unknown word gives nullopt, so callers keep their defaults. The word center maps to the same
// code on both axes.
std::optional<std::uint32_t> horizontalAlignmentCode(std::string_view word)
{
    if (word == "left")
        return asCode(Canvas::AlignLeft);
    if (word == "right")
        return asCode(Canvas::AlignRight);
    if (word == "center")
        return asCode(Canvas::AlignCentre);
    return std::nullopt;
}

std::optional<std::uint32_t> verticalAlignmentCode(std::string_view word)
{
    if (word == "top")
        return asCode(Canvas::AlignTop);
    if (word == "bottom")
        return asCode(Canvas::AlignBottom);
    if (word == "center")
        return asCode(Canvas::AlignCentre);
    return std::nullopt;
}

// Horizontal defaults to left, and the vertical default comes from the caller. The two codes are
// ORed into one value.
std::uint32_t pickedAlignment(const Widget& widget, std::uint32_t verticalDefault)
{
    std::uint32_t horizontal = Canvas::AlignLeft, vertical = verticalDefault;
    if (auto word = pickedAs<std::string>(widget, PaintHorizontalAlignment))
        horizontal = horizontalAlignmentCode(*word).value_or(horizontal);
    if (auto word = pickedAs<std::string>(widget, PaintVerticalAlignment))
        vertical = verticalAlignmentCode(*word).value_or(vertical);
    return horizontal | vertical;
}

void paintSingleLineText(Widget& widget, PaintContext& context, const std::string& text, bool vertical,
                         const tTextShortening& shortening)
{
    const std::uint32_t colour = widget.pickedColor(PaintForegroundColor);
    // Nothing is drawn for a zero colour value, empty text or a missing font.
    if (colour == 0 || text.empty())
        return;
    const std::uint32_t alignment = pickedAlignment(widget);
    auto font = widget.pickedFont();
    if (!font)
        return;
    font->setScale(context.scale());
    const PropertyValue::tPoint displacement =
        pickedAs<PropertyValue::tPoint>(widget, PaintTextDisplacement).value_or(PropertyValue::tPoint{});
    const Rect box = moved(shrunk(Rect{0, 0, widget.width(), widget.height()}, widget.margin()), displacement);
    // Shortening uses the widget's full width or height less the displacement, not the
    // margin-inset box, in device pixels. Example: width 100, displacement x 10 and scale 2 give
    // 180.
    const std::int64_t available =
        vertical ? std::int64_t(widget.height()) - displacement.y : std::int64_t(widget.width()) - displacement.x;
    const auto deviceWidth = Widget::saturate(std::llround(double(available) * context.scale()));
    // A custom shortening function takes precedence over the font's own shortening.
    const std::string shown = shortening.function ? shortening.function(text, deviceWidth)
                                                  : font->shortenText(text, deviceWidth, shortening.mode);
    context.forEachDirty(widget.visibleRect(), [&] {
        if (vertical)
            context.canvas.drawVerticalText(shown, box, *font, colour, alignment);
        else
            context.canvas.drawText(shown, box, *font, colour, alignment);
    });
}

void paintWrappedLines(Widget& widget, PaintContext& context)
{
    // The widget must be a MultilineText; the cast does not check.
    auto& label = static_cast<MultilineText&>(widget);
    const std::uint32_t colour = widget.pickedColor(PaintForegroundColor);
    const auto& lines = label.lines();
    if (colour == 0 || lines.empty())
        return;
    auto font = widget.pickedFont();
    if (!font)
        return;
    const float scale = context.scale();
    font->setScale(scale);
    const Margins& m = widget.margin();
    const std::int64_t spacing = label.lineSpacing();
    const std::int64_t lineHeight = std::llround(double(font->lineHeight()) / scale) + spacing;
    const std::int64_t inner = std::int64_t(widget.height()) - m.top - m.bottom;
    const std::int64_t n = std::int64_t(lines.size());
    std::int64_t offset = 0;
    const auto vertical = verticalAlignmentCode(label.verticalAlignment()).value_or(Canvas::AlignTop);
    // The offset applies only outside full-text mode. Example: inner height 100, line height 22
    // and 3 lines give offset 34 bottom-aligned and 17 centred. It turns negative when the lines
    // overflow.
    if (!label.fullText()) {
        if (vertical == Canvas::AlignBottom)
            offset = inner - lineHeight * n;
        else if (vertical == Canvas::AlignCentre)
            offset = (inner - lineHeight * n) / 2;
    }
    const std::uint32_t horizontal =
        horizontalAlignmentCode(label.horizontalAlignment()).value_or(Canvas::AlignLeft);
    const Rect content = shrunk(Rect{0, 0, widget.width(), widget.height()}, m);
    const std::int64_t bottom = widget.height();
    for (std::int64_t i = 0; i < n; ++i, offset += lineHeight) {
        const std::int64_t top = std::int64_t(m.top) + offset;
        // Stops at the first line that starts at or below the widget's bottom, unless the line
        // height is not positive.
        if (top >= bottom && lineHeight > 0)
            break;
        const Rect lineRect{content.x, Widget::saturate(top), content.width,
                            Widget::saturate(std::max<std::int64_t>(lineHeight, 1))};
        // A line is the last one drawn when more lines follow and the next line's bottom, plus
        // twice the spacing, would reach the widget's bottom. Its line breaks are removed and ".."
        // is appended.
        const bool last = !label.fullText() && i + 1 < n && offset + 2 * spacing + 2 * lineHeight >= bottom;
        std::string text = label.lineText(std::size_t(i));
        std::uint32_t alignment = horizontal | Canvas::AlignTop;
        if (last) {
            std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
            text += "..";
        }
        // Lines outside the content box are not drawn but still advance the offset.
        if (lineRect.intersects(content))
            context.forEachDirty(widget.visibleRect(),
                                 [&] { context.canvas.drawText(text, lineRect, *font, colour, alignment); });
        if (last)
            break;
    }
}

} // namespace DETAIL

void Widget::paintBackground(PaintContext& context)
{
    Canvas& canvas = context.canvas;
    const Rect own{0, 0, m_width, m_height};
    const std::uint32_t fill = pickedColor(PaintBackgroundColor);
    const std::uint32_t border = pickedColor(PaintBackgroundBorderColor);
    // Fill and border are each drawn only when their alpha is nonzero.
    if (UIA::Pixel::alpha(fill) != 0 || UIA::Pixel::alpha(border) != 0) {
        context.forEachDirty(m_visibleRect, [&] {
            if (UIA::Pixel::alpha(fill) != 0)
                canvas.fillRect(own, fill);
            if (UIA::Pixel::alpha(border) != 0)
                canvas.frameRect(own, border);
        });
    }
    const bool includesMargin = pickedAs<bool>(*this, PaintPictureIncludesMargin).value_or(false);
    const PropertyValue::tPoint displacement =
        pickedAs<PropertyValue::tPoint>(*this, PaintPictureDisplacement).value_or(PropertyValue::tPoint{});
    // The picture and the dye mask share one target: the whole widget when the picture includes
    // the margin, otherwise the margin-inset box, moved by the displacement.
    const Rect target = moved(includesMargin ? own : shrunk(own, m_margin), displacement);
    auto frameOf = [this](int property) {
        std::int32_t frame = pickedAs<std::int32_t>(*this, property).value_or(0);
        // The frame mapping, when set, translates the picked animation index.
        return m_frameMapping ? m_frameMapping(frame) : frame;
    };
    if (auto picture = pickedAs<LazyPicture>(*this, PaintPicture)) {
        const std::int32_t frame = frameOf(PaintAnimationIndex);
        context.forEachDirty(m_visibleRect, [&] { canvas.drawLazyPicture(target, *picture, frame); });
    }
    if (auto mask = pickedAs<LazyPicture>(*this, PaintDyeMaskPicture)) {
        const auto resolved = mask->get(context.scale());
        // A dye mask that cannot be resolved at this scale ends painting here; the plain picture
        // is already drawn.
        if (!resolved)
            return;
        const std::int32_t frame = frameOf(PaintDyeMaskAnimationIndex);
        const std::uint32_t dye = pickedColor(PaintDyeColor);
        context.forEachDirty(m_visibleRect, [&] { canvas.drawDyed(target, dye, *resolved, frame); });
    }
}

void MultilineLabel::paint(PaintContext& context)
{
    // Base painting comes first, so the wrapped text lands on top of the background.
    Widget::paint(context);
    DETAIL::paintWrappedLines(*this, context);
}

} // namespace VQ::VWL
