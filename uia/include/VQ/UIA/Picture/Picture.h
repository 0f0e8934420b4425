#pragma once
// The framework's one raster image: 0xAARRGGBB pixels with straight alpha,
// top-down rows without gaps, behind a 40-byte header area that a device
// context fills before blitting. Drawing goes through an origin and, when
// enabled, a clip rectangle.
#include "VQ/UIA/Geometry.h"
#include "VQ/UIA/Picture/PictureProperties.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VQ::GP {
class Stream;
}

namespace VQ::UIA {

class Picture : public PictureProperties {
public:
    using tRect = UIA::tRect;
    using tPoint = UIA::tPoint;

    static constexpr std::int32_t kHeaderBytes = 40;

    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() override;

    // Old contents are lost when the buffer is replaced. Sizes whose buffer
    // would not fit the 32-bit byte count are refused like a failed
    // allocation: no pixels, false.
    virtual bool allocate(std::int32_t width, std::int32_t height, bool force);
    // On failure the picture is 0 x 0 without pixels.
    bool resize(std::int32_t width, std::int32_t height, bool force = false);

    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }
    std::int32_t allocatedBytes() const { return m_allocatedBytes; }
    std::int32_t headerBytes() const { return kHeaderBytes; }
    std::uint8_t* header() { return m_buffer.get(); }
    std::uint32_t* pixels() { return m_pixels; }
    const std::uint32_t* pixels() const { return m_pixels; }
    std::uint32_t* row(std::int32_t y) { return m_pixels + std::size_t(y) * std::size_t(m_width); }
    const std::uint32_t* row(std::int32_t y) const { return m_pixels + std::size_t(y) * std::size_t(m_width); }
    // Picture coordinates, no origin or clip; the caller stays inside.
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const { return row(y)[x]; }
    tRect bounds() const { return {0, 0, m_width, m_height}; }

    bool clipEnabled() const { return m_clipEnabled; }
    // In picture coordinates.
    tRect clip() const { return m_clip; }
    tPoint origin() const { return m_origin; }
    // Rectangles are in drawing coordinates (moved by the origin).
    void setClip(const tRect& rect);
    void clearClip();
    void setOrigin(tPoint origin);

    void fillAll(std::uint32_t colour);
    void plot(std::int32_t x, std::int32_t y, std::uint32_t colour);
    void drawHorizontalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour);
    void drawVerticalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour);
    // The end point is not drawn.
    void drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t colour);
    void drawSmoothLine(float x0, float y0, float x1, float y1, std::uint32_t colour);
    void drawRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
    void fillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);

    // Null when the copy cannot be allocated.
    std::shared_ptr<Picture> scaledCopy(float factor, bool nearest) const;
    // PNG, then JPEG, then TGA, each from the stream's current position.
    bool load(GP::Stream& stream, bool checkAlpha);
    void flipVertically();

    // One 9-bit mask per frame; a set bit marks an empty nine-slice cell.
    void analyseSlices();
    const std::vector<std::int32_t>& sliceMasks() const { return m_sliceMasks; }

private:
    friend class ClipScope;

    // The destination rectangle in picture coordinates, cut to the clip.
    tRect clippedArea(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;
    tRect drawableArea() const;
    void fillArea(const tRect& area, std::uint32_t colour);
    void blendPixel(std::uint32_t* target, std::uint32_t colour);
    void restoreClipState(tPoint origin, bool enabled, const tRect& clip);

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint32_t* m_pixels = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_allocatedBytes = 0;
    bool m_clipEnabled = false;
    tRect m_clip;
    tPoint m_origin;
    std::vector<std::int32_t> m_sliceMasks;
};

using PicturePtr = std::shared_ptr<Picture>;

} // namespace VQ::UIA
