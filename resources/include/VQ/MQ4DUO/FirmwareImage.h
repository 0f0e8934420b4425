#pragma once
// The firmware image the updater downloads: one contiguous read-only array
// compiled into the program. It is never read from disk at run time.
#include <cstddef>
#include <cstdint>
#include <span>

namespace VQ::MQ4DUO {

extern const unsigned char firmwareImage[];
extern const std::size_t firmwareImageSize;

inline std::span<const std::uint8_t> firmwareImageBytes()
{
    return {firmwareImage, firmwareImageSize};
}

} // namespace VQ::MQ4DUO
