#pragma once
// A finished 32-bit picture a window can present: top-down rows of
// 0xAARRGGBB pixels (B, G, R, A in memory). The framework's pictures adapt to
// this; PixelBuffer is a plain one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VQ::UIA {

class PixelSource {
public:
    virtual ~PixelSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int stride() const = 0; // bytes from one row to the next
    virtual const std::uint32_t* pixels() const = 0;
};

class PixelBuffer final : public PixelSource {
public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height, std::uint32_t fill = 0xFF000000);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int stride() const override { return m_width * 4; }
    const std::uint32_t* pixels() const override { return m_pixels.data(); }

    std::uint32_t* data() { return m_pixels.data(); }
    std::uint32_t& at(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    std::uint32_t at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    void fillRect(int left, int top, int right, int bottom, std::uint32_t colour);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

} // namespace VQ::UIA
