/*
 * Reads and writes 32- and 64-bit integers and UTF-16 code units at a byte pointer, least
 * significant byte first, whatever the host's byte order. Callers must supply 4, 8 or 2 valid
 * bytes respectively.
 */
#pragma once
// Little-endian words in byte blocks.
#include <cstddef>
#include <cstdint>

namespace VQ::UIA::DETAIL {

inline std::uint32_t readLe32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

inline std::uint64_t readLe64(const std::uint8_t* at)
{
    // The low word comes from the first four bytes and the high word from the next four.
    return std::uint64_t(readLe32(at)) | std::uint64_t(readLe32(at + 4)) << 32;
}

inline void writeLe32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void writeLe64(std::uint8_t* at, std::uint64_t value)
{
    writeLe32(at, static_cast<std::uint32_t>(value));
    writeLe32(at + 4, static_cast<std::uint32_t>(value >> 32));
}

// For example, bytes 41 00 read as u'A'.
inline char16_t readUnit(const std::uint8_t* at) { return static_cast<char16_t>(at[0] | at[1] << 8); }

inline void writeUnit(std::uint8_t* at, char16_t unit)
{
    at[0] = static_cast<std::uint8_t>(unit);
    at[1] = static_cast<std::uint8_t>(unit >> 8);
}

} // namespace VQ::UIA::DETAIL
