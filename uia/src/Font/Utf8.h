#pragma once
// Reads one character of UTF-8 text. Malformed bytes come back one at a
// time as U+FFFD so that measuring and drawing always move on.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace VQ::UIA::Utf8 {

constexpr std::uint32_t kReplacement = 0xFFFD;

struct tCharacter {
    std::uint32_t codePoint;
    std::size_t bytes;
};

// `at` must be inside the text.
tCharacter decode(std::string_view text, std::size_t at);

} // namespace VQ::UIA::Utf8
