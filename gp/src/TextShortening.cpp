/*
 * Cuts text to fit a width given by a caller-supplied measure and appends a two-character mark.
 * Only the end-shortening mode is done; any other mode, or a measure lacking either function,
 * returns the text unchanged.
 */
#include "VQ/GP/TextShortening.h"

#include <algorithm>

namespace VQ::GP {

namespace {

constexpr std::string_view kMark = "..";

std::string shortenAtEnd(std::string_view text, std::int32_t width, const tTextMeasure& measure)
{
    const std::string_view firstLine = text.substr(0, text.find('\n'));
    // Text with a newline is always cut to its first line and marked, even when the whole text
    // would fit.
    if (firstLine.size() == text.size() && measure.width(text) <= width)
        return std::string(text);
    const std::int32_t room = width - measure.width(kMark);
    // If the mark alone fills the width, none of the line is kept and the result is just the mark,
    // which may be wider than width.
    const std::int32_t kept = room > 0 ? measure.fitCount(firstLine, room) : 0;
    const auto bytes = std::size_t(std::clamp<std::int32_t>(kept, 0, std::int32_t(firstLine.size())));
    return std::string(firstLine.substr(0, bytes)) + std::string(kMark);
}

} // namespace

std::string shortenText(std::string_view text, std::int32_t width, int mode, const tTextMeasure& measure)
{
    if (mode == ShortenEnd && measure.width && measure.fitCount)
        return shortenAtEnd(text, width, measure);
    return std::string(text);
}

} // namespace VQ::GP
