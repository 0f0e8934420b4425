#pragma once
// UTF-16 as devices send it (little-endian byte pairs) into the UTF-8 the
// rest of the program works in.
#include <cstdint>
#include <span>
#include <string>

namespace VQ::VHL2 {

// Decodes byte pairs as UTF-16LE code units; a trailing odd byte is ignored.
// Surrogates that do not form a pair are dropped, so the result is always
// valid UTF-8 whatever the device sent.
std::string utf8FromUtf16Le(std::span<const std::uint8_t> bytes);

} // namespace VQ::VHL2
