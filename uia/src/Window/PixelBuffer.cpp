/*
 * A width-by-height pixel array with a rectangle fill.
 */
#include "VQ/UIA/Window/PixelSource.h"

#include <algorithm>

namespace VQ::UIA {

// Negative sizes become zero, which leaves the buffer empty.
PixelBuffer::PixelBuffer(int width, int height, std::uint32_t fill)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, fill)
{
}

void PixelBuffer::fillRect(int left, int top, int right, int bottom, std::uint32_t colour)
{
    // Edges are clamped to the buffer, so a rectangle partly or wholly outside fills only the
    // overlap, and right at or before left fills nothing.
    left = std::clamp(left, 0, m_width);
    right = std::clamp(right, 0, m_width);
    top = std::clamp(top, 0, m_height);
    bottom = std::clamp(bottom, 0, m_height);
    for (int y = top; y < bottom; ++y)
        std::fill(m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * m_width + left,
                  m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * m_width + right, colour);
}

} // namespace VQ::UIA
