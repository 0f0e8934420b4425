#pragma once
// How the widget kinds paint from their style: the text placement that labels
// and buttons share, and the mapping of alignment words to alignment codes.
#include "VQ/VWL/Widget/PaintContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VQ::VWL {

class Widget;

namespace DETAIL {

// "left" 4096, "right" 1, "center" 0; "top" 256, "bottom" 16, "center" 0.
// Other words give nothing, so the caller's default applies.
std::optional<std::uint32_t> horizontalAlignmentCode(std::string_view word);
std::optional<std::uint32_t> verticalAlignmentCode(std::string_view word);

// The current alignment candidates, with left and vertical centre as defaults.
std::uint32_t pickedAlignment(const Widget& widget, std::uint32_t verticalDefault = 0);

// One line of text in the content box, moved by "text-displacement".
void paintSingleLineText(Widget& widget, PaintContext& context, const std::string& text, bool vertical);

// The wrapped lines of a multi-line label, with ".." when they do not fit.
void paintWrappedLines(Widget& widget, PaintContext& context);

} // namespace DETAIL

} // namespace VQ::VWL
