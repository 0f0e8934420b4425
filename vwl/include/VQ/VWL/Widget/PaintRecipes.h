#pragma once
// How the widget kinds paint from their style: the text placement that labels
// and buttons share, and the mapping of alignment words to alignment codes.
#include "VQ/VWL/Widget/PaintContext.h"

#include <cstdint>
#include <functional>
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

// How a text panel fits its text to the width it has: its own function
// when set (text, width in device pixels), else the font's shortening in the
// panel's mode (0, which returns the text unchanged, at construction).
struct tTextShortening {
    int mode = 0;
    std::function<std::string(const std::string& text, std::int32_t deviceWidth)> function;
};

// One line of text in the content box, moved by "text-displacement",
// shortened to the available width first.
void paintSingleLineText(Widget& widget, PaintContext& context, const std::string& text, bool vertical,
                         const tTextShortening& shortening = {});

// The wrapped lines of a multi-line label, with ".." when they do not fit.
void paintWrappedLines(Widget& widget, PaintContext& context);

} // namespace DETAIL

} // namespace VQ::VWL
