#include "VQ/UIA/Picture/ImageOperations.h"

#include "VQ/UIA/Picture/PixelFormat.h"

#include <algorithm>
#include <vector>

namespace VQ::UIA::ImageOperations {

namespace {

// Exact round((s*as*255 + d*(255-as)*ad) / 65025): the divisor is odd, so
// no value lies halfway and integer rounding equals the floating-point one.
inline std::uint32_t overChannel(std::uint32_t s, std::uint32_t sourceWeight, std::uint32_t d,
                                 std::uint32_t destinationWeight)
{
    const std::uint32_t numerator = s * sourceWeight + d * destinationWeight;
    return (2 * numerator + 65025) / 130050;
}

inline std::uint32_t overAlpha(std::uint32_t as, std::uint32_t t)
{
    return as + ((t + ((t + 128) >> 8) + 128) >> 8);
}

// One source or destination coordinate pair with the weight of the second, in 1/256.
struct tTap {
    std::int32_t first;
    std::int32_t second;
    std::uint32_t weight;
};

// Sample positions at pixel centres: source = (d + 0.5) * sourceSize / destinationSize - 0.5,
// clamped to the border.
std::vector<tTap> linearTaps(std::int32_t sourceSize, std::int32_t destinationSize)
{
    std::vector<tTap> taps(static_cast<std::size_t>(destinationSize));
    const std::int64_t denominator = 2 * std::int64_t(destinationSize);
    for (std::int32_t d = 0; d < destinationSize; ++d) {
        // Position times 2 * destinationSize, moved by one source pixel so that it is never negative.
        const std::int64_t position = (2 * std::int64_t(d) + 1) * sourceSize - destinationSize + denominator;
        const std::int64_t cell = position / denominator - 1;
        const std::int64_t fraction = position % denominator;
        if (cell < 0)
            taps[std::size_t(d)] = {0, 0, 0};
        else if (cell >= sourceSize - 1)
            taps[std::size_t(d)] = {sourceSize - 1, sourceSize - 1, 0};
        else
            taps[std::size_t(d)] = {std::int32_t(cell), std::int32_t(cell + 1),
                                    std::uint32_t((fraction * 256 + denominator / 2) / denominator)};
    }
    return taps;
}

std::vector<std::int32_t> nearestIndices(std::int32_t sourceSize, std::int32_t destinationSize)
{
    std::vector<std::int32_t> indices(static_cast<std::size_t>(destinationSize));
    for (std::int32_t d = 0; d < destinationSize; ++d)
        indices[std::size_t(d)] = std::int32_t(((2 * std::int64_t(d) + 1) * sourceSize) / (2 * std::int64_t(destinationSize)));
    return indices;
}

void resizeNearest(const std::uint32_t* source, std::int32_t sourceWidth, std::int32_t sourceHeight,
                   std::uint32_t* destination, std::int32_t destinationWidth, std::int32_t destinationHeight)
{
    const auto columns = nearestIndices(sourceWidth, destinationWidth);
    const auto rows = nearestIndices(sourceHeight, destinationHeight);
    for (std::int32_t y = 0; y < destinationHeight; ++y) {
        const std::uint32_t* line = source + std::size_t(rows[std::size_t(y)]) * std::size_t(sourceWidth);
        std::uint32_t* out = destination + std::size_t(y) * std::size_t(destinationWidth);
        for (std::int32_t x = 0; x < destinationWidth; ++x)
            out[x] = line[columns[std::size_t(x)]];
    }
}

// One source row interpolated horizontally: four channels per pixel, each times 256.
void interpolateRow(const std::uint32_t* line, const std::vector<tTap>& taps, std::uint16_t* out)
{
    for (std::size_t x = 0; x < taps.size(); ++x) {
        const std::uint32_t a = line[taps[x].first], b = line[taps[x].second];
        const std::uint32_t w = taps[x].weight, v = 256 - w;
        for (int c = 0; c < 4; ++c) {
            const int shift = 8 * c;
            out[4 * x + std::size_t(c)] = std::uint16_t(((a >> shift) & 0xFF) * v + ((b >> shift) & 0xFF) * w);
        }
    }
}

void resizeLinear(const std::uint32_t* source, std::int32_t sourceWidth, std::int32_t sourceHeight,
                  std::uint32_t* destination, std::int32_t destinationWidth, std::int32_t destinationHeight)
{
    const auto columns = linearTaps(sourceWidth, destinationWidth);
    const auto rows = linearTaps(sourceHeight, destinationHeight);
    const std::size_t channels = 4 * std::size_t(destinationWidth);
    // The work buffer: the two interpolated source rows the current output row lies between.
    std::vector<std::uint16_t> upper(channels), lower(channels);
    std::int32_t upperRow = -1, lowerRow = -1;
    for (std::int32_t y = 0; y < destinationHeight; ++y) {
        const tTap& tap = rows[std::size_t(y)];
        if (tap.first != upperRow) {
            if (tap.first == lowerRow)
                upper.swap(lower), std::swap(upperRow, lowerRow);
            else
                interpolateRow(source + std::size_t(tap.first) * std::size_t(sourceWidth), columns, upper.data());
            upperRow = tap.first;
        }
        if (tap.second != lowerRow) {
            interpolateRow(source + std::size_t(tap.second) * std::size_t(sourceWidth), columns, lower.data());
            lowerRow = tap.second;
        }
        const std::uint32_t w = tap.weight, v = 256 - w;
        std::uint32_t* out = destination + std::size_t(y) * std::size_t(destinationWidth);
        for (std::int32_t x = 0; x < destinationWidth; ++x) {
            const std::uint16_t* t = upper.data() + 4 * std::size_t(x);
            const std::uint16_t* b = lower.data() + 4 * std::size_t(x);
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= ((t[c] * v + b[c] * w + 32768) >> 16) << (8 * c);
            out[x] = pixel;
        }
    }
}

} // namespace

void setPixels(std::uint32_t* destination, std::size_t count, std::uint32_t value)
{
    std::fill_n(destination, count, value);
}

std::uint32_t overPixel(std::uint32_t source, std::uint32_t destination)
{
    const std::uint32_t as = Pixel::alpha(source);
    if (as == 255)
        return source;
    const std::uint32_t ad = Pixel::alpha(destination);
    if (as == 0 && ad == 255)
        return destination;
    const std::uint32_t t = (255 - as) * ad;
    const std::uint32_t sw = as * 255;
    return Pixel::make(overAlpha(as, t), overChannel(Pixel::red(source), sw, Pixel::red(destination), t),
                       overChannel(Pixel::green(source), sw, Pixel::green(destination), t),
                       overChannel(Pixel::blue(source), sw, Pixel::blue(destination), t));
}

void composeOver(const std::uint32_t* source, std::uint32_t* destination, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = overPixel(source[i], destination[i]);
}

void composeOverColour(std::uint32_t colour, std::uint32_t* destination, std::size_t count)
{
    const std::uint32_t as = Pixel::alpha(colour);
    if (as == 255) {
        setPixels(destination, count, colour);
        return;
    }
    // The colour's share is the same for every pixel.
    const std::uint32_t sw = as * 255;
    const std::uint32_t r = Pixel::red(colour) * sw, g = Pixel::green(colour) * sw, b = Pixel::blue(colour) * sw;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t d = destination[i];
        const std::uint32_t t = (255 - as) * Pixel::alpha(d);
        destination[i] = Pixel::make(overAlpha(as, t), (2 * (r + Pixel::red(d) * t) + 65025) / 130050,
                                     (2 * (g + Pixel::green(d) * t) + 65025) / 130050,
                                     (2 * (b + Pixel::blue(d) * t) + 65025) / 130050);
    }
}

bool resize(const std::uint32_t* source, std::int32_t sourceWidth, std::int32_t sourceHeight,
            std::uint32_t* destination, std::int32_t destinationWidth, std::int32_t destinationHeight,
            eInterpolation interpolation)
{
    if (!source || !destination || sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0
        || destinationHeight <= 0)
        return false;
    if (interpolation == eInterpolation::Nearest)
        resizeNearest(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight);
    else
        resizeLinear(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight);
    return true;
}

} // namespace VQ::UIA::ImageOperations
