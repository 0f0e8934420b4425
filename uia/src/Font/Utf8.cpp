/*
 * Decodes one UTF-8 sequence at an offset into its code point and byte length. It checks the lead
 * byte's form, every continuation byte, truncation at the end of the text, overlong encodings,
 * surrogates and the Unicode ceiling. Any failure uses exactly one byte, so the next call starts
 * at the following byte.
 */
#include "Utf8.h"

namespace VQ::UIA::Utf8 {

tCharacter decode(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        // Example: E2 82 AC starts with value 0x2, then becomes 0x82, then (0x82 << 6) | 0x2C =
        // 0x20AC. That is at least 0x800, so the result is U+20AC with length 3.
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return {kReplacement, 1};
    }
    if (at + length > text.size())
        return {kReplacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return {kReplacement, 1};
        value = (value << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {kReplacement, 1};
    return {value, length};
}

} // namespace VQ::UIA::Utf8
