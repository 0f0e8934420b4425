#pragma once
// Shortens a text to a width with measuring functions the caller supplies (a
// font's), in one of its modes. Mode 0, which every text panel starts with,
// returns the text unchanged; mode 1 keeps what fits of the first line and
// ends it with "..". Other modes are not supplied: they act as mode 0.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace VQ::GP {

struct tTextMeasure {
    // Width of the text's first line.
    std::function<std::int32_t(std::string_view text)> width;
    // Bytes of the text's first line that fit into the width, whole
    // characters only.
    std::function<std::int32_t(std::string_view text, std::int32_t width)> fitCount;
};

enum eShorteningMode : int { ShortenNone = 0, ShortenEnd = 1 };

std::string shortenText(std::string_view text, std::int32_t width, int mode, const tTextMeasure& measure);

} // namespace VQ::GP
