#pragma once
// The medium every format is imported from and exported to: a block of bytes
// as another program (or this one) wrote it.
#include <cstdint>
#include <vector>

namespace VQ::UIA {

using ByteBlock = std::vector<std::uint8_t>;

} // namespace VQ::UIA
