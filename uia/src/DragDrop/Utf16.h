#pragma once
// UTF-8 <-> UTF-16 for the formats. Text is converted leniently (bad input
// becomes U+FFFD); names that must come back exactly are converted strictly.
#include <optional>
#include <string>
#include <string_view>

namespace VQ::UIA::DETAIL {

std::u16string utf16FromUtf8(std::string_view utf8);
std::string utf8FromUtf16(std::u16string_view utf16);
// None when the bytes are not UTF-8, or the units hold a lone surrogate.
std::optional<std::u16string> strictUtf16FromUtf8(std::string_view utf8);
std::optional<std::string> strictUtf8FromUtf16(std::u16string_view utf16);

} // namespace VQ::UIA::DETAIL
