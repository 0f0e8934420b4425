#pragma once
// 0xAARRGGBB in one 32-bit value, straight alpha; in memory the bytes are
// blue, green, red, alpha on this little-endian platform.
#include <cstdint>

namespace VQ::UIA::Pixel {

constexpr std::uint32_t alpha(std::uint32_t pixel) { return pixel >> 24; }
constexpr std::uint32_t red(std::uint32_t pixel) { return (pixel >> 16) & 0xFFu; }
constexpr std::uint32_t green(std::uint32_t pixel) { return (pixel >> 8) & 0xFFu; }
constexpr std::uint32_t blue(std::uint32_t pixel) { return pixel & 0xFFu; }

constexpr std::uint32_t make(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace VQ::UIA::Pixel
