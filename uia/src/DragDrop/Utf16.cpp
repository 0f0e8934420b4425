/*
 * Converts between UTF-8 and UTF-16 one code point at a time, using private decoders that report
 * malformed input as none. The lenient pair turns each such sequence into U+FFFD and goes on. The
 * strict pair gives none for the whole string at the first bad sequence. Both decoders always move
 * `at` forward, so every loop ends.
 */
#include "src/DragDrop/Utf16.h"

#include <cstdint>

namespace VQ::UIA::DETAIL {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from `at`; none for a malformed or overlong sequence.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // The lead byte fixes the length and the bits it carries; minimum is the smallest value that
    // needs that length, which exposes overlong forms.
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte or a lead above 0xF7 is skipped alone, so decoding resumes at
        // the next byte.
        ++at;
        return std::nullopt;
    }
    if (at + length > text.size()) {
        // Truncated or broken sequences also advance one byte, letting the following byte start
        // afresh.
        ++at;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return std::nullopt;
        }
        // E2 82 AC builds 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // From here on the whole sequence is consumed even when rejected, so C0 80, an overlong zero,
    // yields one replacement rather than two.
    at += length;
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return value;
}

void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200, giving D83D DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// One code point from `at`; none for a lone surrogate.
std::optional<char32_t> decodeUtf16(std::u16string_view text, std::size_t& at)
{
    const char16_t unit = text[at++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    // A low surrogate first, or a high one not followed by a low, is lone. Only that one unit is
    // consumed, so the next unit is decoded on its own.
    if (unit >= 0xDC00 || at >= text.size() || text[at] < 0xDC00 || text[at] > 0xDFFF)
        return std::nullopt;
    const char16_t low = text[at++];
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
}

} // namespace

std::u16string utf16FromUtf8(std::string_view utf8)
{
    std::u16string out;
    // Each UTF-16 unit comes from at least one UTF-8 byte, so the input size is an upper bound.
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();)
        appendUtf16(out, decodeUtf8(utf8, at).value_or(kReplacement));
    return out;
}

std::string utf8FromUtf16(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size();)
        appendUtf8(out, decodeUtf16(utf16, at).value_or(kReplacement));
    return out;
}

std::optional<std::u16string> strictUtf16FromUtf8(std::string_view utf8)
{
    std::u16string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto c = decodeUtf8(utf8, at);
        if (!c)
            return std::nullopt;
        appendUtf16(out, *c);
    }
    return out;
}

std::optional<std::string> strictUtf8FromUtf16(std::u16string_view utf16)
{
    std::string out;
    for (std::size_t at = 0; at < utf16.size();) {
        const auto c = decodeUtf16(utf16, at);
        if (!c)
            return std::nullopt;
        appendUtf8(out, *c);
    }
    return out;
}

} // namespace VQ::UIA::DETAIL
