/*
 * Implements the Canvas interface on a UIA::Picture held by reference, so the picture must outlive
 * the canvas. Widgets pass design pixels relative to the origin, and deviceX, deviceY and
 * deviceRect turn them into the picture's device pixels using the scale fixed at construction. The
 * origin stays in design pixels, but the clip stack is kept in device pixels, so setClip and
 * restoreClip must be called in matching pairs.
 */
#pragma once
// The canvas that draws into an off-screen picture (a window's back buffer),
// turning design pixels into device pixels with the window's scale factor.
#include "VQ/VWL/Widget/Canvas.h"

#include <vector>

namespace VQ::UIA {
class Picture;
}

namespace VQ::VWL {

class BackgroundDrawingCanvas : public Canvas {
public:
    BackgroundDrawingCanvas(UIA::Picture& target, float scale);
    ~BackgroundDrawingCanvas() override;

    UIA::Picture& target() { return m_target; }
    float scale() const override { return m_scale; }
    void setOrigin(std::int32_t x, std::int32_t y) override;
    std::int32_t originX() const override { return m_originX; }
    std::int32_t originY() const override { return m_originY; }

    // Each coordinate is scaled and rounded on its own (halves away from
    // zero), so adjacent rectangles stay adjacent at any scale.
    std::int32_t deviceX(std::int64_t x) const;
    // At scale 1.5, x = 3 gives 4.5, which rounds to 5, and x = -3 gives -4.5, which rounds to -5.
    std::int32_t deviceY(std::int64_t y) const;
    // Each edge is converted separately. At scale 1.5, a rect at x 1 with width 1 has edges 1.5
    // and 3, which become 2 and 3. The next rect, at x 2, starts at device 3, so there is no gap
    // and no overlap.
    Rect deviceRect(const Rect& rect) const;

    void clearRect(const Rect& rect) override;
    void fillRect(const Rect& rect, std::uint32_t colour) override;
    void frameRect(const Rect& rect, std::uint32_t colour) override;
    void drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t colour) override;
    void drawHorizontalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) override;
    void drawVerticalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) override;
    void setPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override;
    void drawPicture(std::int32_t x, std::int32_t y, const UIA::Picture& picture, std::int32_t frame,
                     std::optional<Rect> sourceClip = std::nullopt) override;
    void drawPictureStretched(const Rect& rect, const UIA::Picture& picture, std::int32_t frame,
                              std::optional<Rect> sourceClip = std::nullopt) override;
    void drawLazyPicture(const Rect& rect, const LazyPicture& picture, std::int32_t frame) override;
    void drawDyed(const Rect& rect, std::uint32_t dye, const UIA::Picture& picture, std::int32_t frame) override;
    void drawText(std::string_view text, const Rect& rect, UIA::Font& font, std::uint32_t colour,
                  std::uint32_t alignment) override;
    void drawVerticalText(std::string_view text, const Rect& rect, UIA::Font& font, std::uint32_t colour,
                          std::uint32_t alignment) override;
    void setClip(const Rect& rect) override;
    void restoreClip() override;
    // Device pixels.
    const Rect& clip() const { return m_clips.back(); }

private:
    void applyClip();

    UIA::Picture& m_target;
    float m_scale;
    std::int32_t m_originX = 0;
    std::int32_t m_originY = 0;
    // Nested clips, with the innermost last. clip() reads back(), so the stack must not be empty
    // when it is called.
    std::vector<Rect> m_clips;
};

} // namespace VQ::VWL
