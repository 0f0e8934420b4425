/*
 * Measures text for a widget in unscaled units. The widget's picked font gets the pane's scale, or
 * 1 with no pane. The widest line, and the line height times the line count, are each divided by
 * that scale and rounded.
 */
#include "VQ/VWL/Widget/Pane.h"
#include "VQ/VWL/Widget/TextPanel.h"

#include "VQ/UIA/Font/Font.h"

#include <algorithm>
#include <cmath>

namespace VQ::VWL::DETAIL {

std::pair<std::int32_t, std::int32_t> measureText(const Widget& widget, const std::string& text)
{
    const auto font = widget.pickedFont();
    const float scale = widget.pane() ? widget.pane()->scale() : 1.0f;
    font->setScale(scale);
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    const std::int32_t advance = std::int32_t(std::lround(float(font->maxLineWidth(text)) / scale));
    const std::int32_t height = std::int32_t(std::lround(float(font->lineHeight()) * float(lines) / scale));
    return {advance, height};
}

} // namespace VQ::VWL::DETAIL
