/*
 * Converts UTF-16LE bytes to UTF-8: each little-endian unit is read, surrogate pairs are joined
 * into one code point, and unpaired surrogates are dropped rather than encoded.
 */
#include "VQ/VHL2/Utf16.h"

#include <cstddef>

namespace VQ::VHL2 {

namespace {

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Chooses 1 to 4 bytes by code point range; for example 0xE9 gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string utf8FromUtf16Le(std::span<const std::uint8_t> bytes)
{
    // An odd trailing byte forms no unit and is ignored.
    const std::size_t count = bytes.size() / 2;
    const auto unitAt = [&](std::size_t i) { return char32_t(bytes[2 * i] | bytes[2 * i + 1] << 8); };

    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = unitAt(i);
        if (isHighSurrogate(unit)) {
            if (i + 1 < count && isLowSurrogate(unitAt(i + 1))) {
                // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
                ++i;
            }
            // A high surrogate without a following low one is skipped.
            continue;
        }
        if (!isLowSurrogate(unit))
            appendUtf8(out, unit);
    }
    return out;
}

} // namespace VQ::VHL2
