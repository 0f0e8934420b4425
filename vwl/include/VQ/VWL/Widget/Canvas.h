#pragma once
// What widgets paint on, in design pixels relative to the canvas origin.
#include "VQ/VWL/Widget/Rect.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace VQ::UIA {
class Font;
class Picture;
} // namespace VQ::UIA

namespace VQ::VWL {

class LazyPicture;

class Canvas {
public:
    // Alignment codes; a text alignment ORs one horizontal and one vertical.
    enum eAlignment : std::uint32_t {
        AlignRight = 1,
        AlignLeft = 4096,
        AlignBottom = 16,
        AlignTop = 256,
        AlignCentre = 0,
    };

    virtual ~Canvas() = default;

    virtual float scale() const = 0;
    // Design pixels; widgets paint relative to it.
    virtual void setOrigin(std::int32_t x, std::int32_t y) = 0;
    virtual std::int32_t originX() const = 0;
    virtual std::int32_t originY() const = 0;

    // Sets the pixels to transparent instead of blending.
    virtual void clearRect(const Rect& rect) = 0;
    virtual void fillRect(const Rect& rect, std::uint32_t colour) = 0;
    virtual void frameRect(const Rect& rect, std::uint32_t colour) = 0;
    virtual void drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t colour) = 0;
    virtual void drawHorizontalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) = 0;
    virtual void drawVerticalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) = 0;
    virtual void setPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) = 0;
    // The source clip is in the frame's own device pixels.
    virtual void drawPicture(std::int32_t x, std::int32_t y, const UIA::Picture& picture, std::int32_t frame,
                             std::optional<Rect> sourceClip = std::nullopt) = 0;
    virtual void drawPictureStretched(const Rect& rect, const UIA::Picture& picture, std::int32_t frame,
                                      std::optional<Rect> sourceClip = std::nullopt) = 0;
    // Resolved at the canvas scale; stretched when it has fixed borders.
    virtual void drawLazyPicture(const Rect& rect, const LazyPicture& picture, std::int32_t frame) = 0;
    virtual void drawDyed(const Rect& rect, std::uint32_t dye, const UIA::Picture& picture, std::int32_t frame) = 0;
    virtual void drawText(std::string_view text, const Rect& rect, UIA::Font& font, std::uint32_t colour,
                          std::uint32_t alignment) = 0;
    // Reads from bottom to top.
    virtual void drawVerticalText(std::string_view text, const Rect& rect, UIA::Font& font, std::uint32_t colour,
                                  std::uint32_t alignment) = 0;

    // Nested: each set narrows the previous clip until its restore.
    virtual void setClip(const Rect& rect) = 0;
    virtual void restoreClip() = 0;
};

} // namespace VQ::VWL
