#pragma once
// Combines a rectangle of a source picture into a destination picture, row
// by row, through a functor that fixes the per-pixel arithmetic.
#include "VQ/UIA/Picture/ImageOperations.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace VQ::UIA {

namespace PictureCombinerFunctors {

// Rows are copied when the source is opaque (a picture may be copied into
// itself), composited over otherwise.
struct CopySource {
    void operator()(std::uint32_t* destination, const std::uint32_t* source, std::int32_t count,
                    const Picture& sourcePicture) const
    {
        if (!sourcePicture.hasAlpha())
            std::memmove(destination, source, std::size_t(count) * sizeof *source);
        else
            ImageOperations::composeOver(source, destination, std::size_t(count));
    }
};

// The source colour weighted by the product of both alphas; the
// destination keeps its alpha.
struct BlendUsingAlpha {
    static std::uint32_t blend(std::uint32_t s, std::uint32_t d)
    {
        std::uint32_t l = Pixel::alpha(s) * Pixel::alpha(d);
        l = (l + l / 256 + 1) >> 8;
        const std::uint32_t u = 255 - l;
        std::uint32_t x = Pixel::blue(s) * l + Pixel::blue(d) * u;
        const std::uint32_t b = (x + (x >> 8) + 1) >> 8;
        x = Pixel::green(s) * l + Pixel::green(d) * u;
        const std::uint32_t g = (x + (x >> 8) + 1) >> 8;
        x = Pixel::red(s) * l + Pixel::red(d) * u;
        const std::uint32_t r = (x * 257 + 256) >> 16;
        return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }

    void operator()(std::uint32_t* destination, const std::uint32_t* source, std::int32_t count,
                    const Picture&) const
    {
        for (std::int32_t i = 0; i < count; ++i)
            destination[i] = blend(source[i], destination[i]);
    }
};

// The source is only a mask: its alpha times the dye's alpha tints the
// destination towards the dye colour; the destination keeps its alpha.
struct DyeUsingAlphaMask {
    std::uint32_t dye = 0;

    DyeUsingAlphaMask() = default;
    explicit DyeUsingAlphaMask(std::uint32_t dyeColour) : dye(dyeColour) {}

    std::uint32_t tint(std::uint32_t mask, std::uint32_t d) const
    {
        std::uint32_t t = Pixel::alpha(mask) * Pixel::alpha(dye);
        t = (t + t / 256 + 1) >> 8;
        const std::uint32_t u = 255 - t;
        std::uint32_t x = Pixel::blue(d) * u + t * Pixel::blue(dye);
        const std::uint32_t b = (x + (x >> 8) + 1) >> 8;
        x = Pixel::green(d) * u + t * Pixel::green(dye);
        const std::uint32_t g = (x + (x >> 8) + 1) >> 8;
        x = t * Pixel::red(dye) + Pixel::red(d) * u;
        const std::uint32_t r = (x * 257 + 256) >> 16;
        return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }

    void operator()(std::uint32_t* destination, const std::uint32_t* source, std::int32_t count,
                    const Picture&) const
    {
        for (std::int32_t i = 0; i < count; ++i)
            destination[i] = tint(source[i], destination[i]);
    }
};

} // namespace PictureCombinerFunctors

// The rectangle to combine after clipping, in picture coordinates of both
// pictures; empty when nothing is to be drawn.
struct CombineArea {
    std::int32_t dstX = 0;
    std::int32_t dstY = 0;
    std::int32_t srcX = 0;
    std::int32_t srcY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Cuts the destination rectangle to the destination's clip (or its bounds)
// and the source rectangle to the source's bounds, moving the other
// rectangle along.
CombineArea combineArea(const Picture& destination, std::int32_t dstX, std::int32_t dstY, std::int32_t width,
                        std::int32_t height, const Picture& source, std::int32_t srcX, std::int32_t srcY);

template <typename Functor>
class PictureCombiner {
public:
    template <typename... Args>
    explicit PictureCombiner(Picture& destination, Args&&... functorData)
        : m_destination(destination), m_functor(std::forward<Args>(functorData)...)
    {
    }

    void combine(std::int32_t dstX, std::int32_t dstY, std::int32_t width, std::int32_t height,
                 const Picture& source, std::int32_t srcX, std::int32_t srcY)
    {
        const CombineArea area = combineArea(m_destination, dstX, dstY, width, height, source, srcX, srcY);
        for (std::int32_t y = 0; y < area.height; ++y)
            m_functor(m_destination.row(area.dstY + y) + area.dstX, source.row(area.srcY + y) + area.srcX,
                      area.width, source);
    }

private:
    Picture& m_destination;
    Functor m_functor;
};

} // namespace VQ::UIA
