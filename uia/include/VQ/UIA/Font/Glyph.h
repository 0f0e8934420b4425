#pragma once
// One rendered character: its 8-bit coverage bitmap and where it sits
// relative to the pen position on the baseline.
#include <cstdint>
#include <vector>

namespace VQ::UIA {

struct Glyph {
    std::int32_t advance = 0; // 26.6 fixed point
    std::int32_t top = 0;     // rows from the baseline up to the first bitmap row
    std::int32_t left = 0;    // columns from the pen to the first bitmap column
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::int32_t pitch = 0;   // bytes per bitmap row
    std::vector<std::uint8_t> bitmap;
};

} // namespace VQ::UIA
