/*
 * Works on 32-bit pixels with alpha in the top byte: filling, source-over compositing of pixels or
 * of one colour, and nearest or bilinear resizing. Each routine has a scalar loop that can handle
 * any count. With SSE2, a vector loop first handles whole blocks and leaves the tail to the scalar
 * loop. Compositing uses the vector path only for blocks of four destination pixels that are all
 * opaque; other blocks use the per-pixel formula. Bilinear resizing precomputes column and row
 * taps and keeps two interpolated source rows, reusing them as output moves down.
 */
#include "VQ/UIA/Picture/ImageOperations.h"

#include "VQ/UIA/Picture/PixelFormat.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VQ::UIA::ImageOperations {

namespace {

// Exact round((s*as*255 + d*(255-as)*ad) / 65025): the divisor is odd, so
// no value lies halfway and integer rounding equals the floating-point one.
inline std::uint32_t overChannel(std::uint32_t s, std::uint32_t sourceWeight, std::uint32_t d,
                                 std::uint32_t destinationWeight)
{
    // The weights sum to at most 65025, since as*255 + (255-as)*ad <= 255*255. So the numerator
    // stays below 255 * 65025 = 16,581,375 and fits 32 bits.
    const std::uint32_t numerator = s * sourceWeight + d * destinationWeight;
    // Doubling gives floor(n / 65025 + 0.5): n = 32512 gives 0 and n = 32513 gives 1.
    return (2 * numerator + 65025) / 130050;
}

inline std::uint32_t overAlpha(std::uint32_t as, std::uint32_t t)
{
    // Adds round(t / 255) by add and shift. For as 128 over opaque, t = 32385, which adds 127, so
    // alpha is 255.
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
        // Positions before the first centre use pixel 0 alone, and positions past the last centre
        // use the last pixel alone, both with weight 0.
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

// One source row interpolated horizontally: four channels per pixel, each
// times 128 (15 bits, so that the vertical step can use signed 16-bit products).
void interpolateRow(const std::uint32_t* line, const std::vector<tTap>& taps, std::int16_t* out)
{
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Two output pixels per pass. Bytes widen to 16-bit lanes, and a*(256-w) + b*w is at most
    // 65280, so it fits unsigned 16 bits before the logical shift halves it.
    for (; x + 2 <= taps.size(); x += 2) {
        const tTap& t0 = taps[x];
        const tTap& t1 = taps[x + 1];
        const __m128i a = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(line[t0.first])), _mm_cvtsi32_si128(int(line[t1.first]))), zero);
        const __m128i b = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(line[t0.second])), _mm_cvtsi32_si128(int(line[t1.second]))), zero);
        const short w0 = short(t0.weight), w1 = short(t1.weight);
        const __m128i w = _mm_setr_epi16(w0, w0, w0, w0, w1, w1, w1, w1);
        const __m128i v = _mm_sub_epi16(_mm_set1_epi16(256), w);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, v), _mm_mullo_epi16(b, w));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_srli_epi16(sum, 1));
    }
#endif
    for (; x < taps.size(); ++x) {
        const std::uint32_t a = line[taps[x].first], b = line[taps[x].second];
        const std::uint32_t w = taps[x].weight, v = 256 - w;
        for (int c = 0; c < 4; ++c) {
            const int shift = 8 * c;
            // Matches the vector path: a channel of 200 with weight 0 stores 200 * 256 >> 1 =
            // 25600.
            out[4 * x + std::size_t(c)] = std::int16_t((((a >> shift) & 0xFF) * v + ((b >> shift) & 0xFF) * w) >> 1);
        }
    }
}

// Blends two interpolated rows with the vertical weight into output pixels.
void blendRows(const std::int16_t* upper, const std::int16_t* lower, std::uint32_t weight, std::uint32_t* out,
               std::int32_t width)
{
    // Rows hold values times 128 and v + w = 256, so the sum is the value times 32768. Adding 1 <<
    // 14 and shifting by 15 rounds it back: 25600 * 256 gives exactly 200.
    const std::int32_t v = 256 - std::int32_t(weight), w = std::int32_t(weight);
    std::int32_t x = 0;
#if defined(__SSE2__)
    // madd multiplies each interleaved upper/lower pair by v and w and adds them into 32 bits. The
    // largest product, 32640 * 256, fits easily.
    const __m128i weights = _mm_setr_epi16(short(v), short(w), short(v), short(w), short(v), short(w), short(v), short(w));
    const __m128i half = _mm_set1_epi32(1 << 14);
    auto two = [&](const std::int16_t* t, const std::int16_t* b) {
        const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
        const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i low = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), weights), half), 15);
        const __m128i high = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), weights), half), 15);
        // The signed pack to 16 bits, then the unsigned pack to 8 bits, saturate any lane out of
        // range.
        return _mm_packs_epi32(low, high);
    };
    // Four pixels, or 16 channel lanes, per pass.
    for (; x + 4 <= width; x += 4) {
        const std::size_t at = 4 * std::size_t(x);
        const __m128i first = two(upper + at, lower + at);
        const __m128i second = two(upper + at + 8, lower + at + 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(first, second));
    }
#endif
    for (; x < width; ++x) {
        const std::int16_t* t = upper + 4 * std::size_t(x);
        const std::int16_t* b = lower + 4 * std::size_t(x);
        std::uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c)
            pixel |= std::uint32_t((t[c] * v + b[c] * w + (1 << 14)) >> 15) << (8 * c);
        out[x] = pixel;
    }
}

void resizeLinear(const std::uint32_t* source, std::int32_t sourceWidth, std::int32_t sourceHeight,
                  std::uint32_t* destination, std::int32_t destinationWidth, std::int32_t destinationHeight)
{
    const auto columns = linearTaps(sourceWidth, destinationWidth);
    const auto rows = linearTaps(sourceHeight, destinationHeight);
    const std::size_t channels = 4 * std::size_t(destinationWidth);
    // The work buffer: the two interpolated source rows the current output row lies between.
    std::vector<std::int16_t> upper(channels), lower(channels);
    // -1 means no source row is loaded yet.
    std::int32_t upperRow = -1, lowerRow = -1;
    for (std::int32_t y = 0; y < destinationHeight; ++y) {
        const tTap& tap = rows[std::size_t(y)];
        // Output rows move downward, so the previous lower row is often the new upper one;
        // swapping reuses it instead of interpolating again.
        if (tap.first != upperRow) {
            if (tap.first == lowerRow)
                upper.swap(lower), std::swap(upperRow, lowerRow);
            else
                interpolateRow(source + std::size_t(tap.first) * std::size_t(sourceWidth), columns, upper.data());
            upperRow = tap.first;
        }
        // At the edges both taps name the same row, and the row is interpolated into both buffers.
        if (tap.second != lowerRow) {
            interpolateRow(source + std::size_t(tap.second) * std::size_t(sourceWidth), columns, lower.data());
            lowerRow = tap.second;
        }
        blendRows(upper.data(), lower.data(), tap.weight, destination + std::size_t(y) * std::size_t(destinationWidth),
                  destinationWidth);
    }
}

} // namespace

#if defined(__SSE2__)
namespace {

// Over an opaque destination the formula reduces to round((s*as + d*(255-as)) / 255)
// per channel with alpha 255, which fits 16-bit lanes: round(x / 255) for
// x <= 65025 is exactly (x + 128 + ((x + 128) >> 8)) >> 8.
inline __m128i divideBy255(__m128i x)
{
    // In 16 bits, x <= 65025 plus 128 is 65153. Adding x >> 8 brings it to at most 65407, so
    // nothing wraps.
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline bool allOpaque(__m128i pixels)
{
    const __m128i alpha = _mm_srli_epi32(pixels, 24);
    // The byte mask is 0xFFFF only when all four alpha values are exactly 255.
    return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF;
}

// Four pixels of a colour (its channels times its alpha, and 255 - alpha in
// every lane) over four opaque pixels.
inline __m128i colourOverOpaque(__m128i d, __m128i weighted, __m128i rest)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = divideBy255(_mm_add_epi16(weighted, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), rest)));
    const __m128i high = divideBy255(_mm_add_epi16(weighted, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), rest)));
    // The OR forces alpha to 255 and replaces the value computed in the alpha lane.
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(int(0xFF000000u)));
}

// Four source pixels, each with its own alpha, over four opaque pixels.
inline __m128i sourceOverOpaque(__m128i s, __m128i d)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    auto half = [&](__m128i s16, __m128i d16) {
        // Each pixel's alpha into all four of its lanes.
        __m128i alpha = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
        alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
        // s*as + d*(255-as) is at most 65025, so it fits the 16-bit lanes that divideBy255
        // expects.
        const __m128i x = _mm_add_epi16(_mm_mullo_epi16(s16, alpha), _mm_mullo_epi16(d16, _mm_sub_epi16(full, alpha)));
        return divideBy255(x);
    };
    const __m128i low = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i high = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(int(0xFF000000u)));
}

} // namespace
#endif

void setPixels(std::uint32_t* destination, std::size_t count, std::uint32_t value)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(value));
    // Four stores, or 16 pixels, per pass, then single stores of 4, then the scalar tail.
    for (; i + 16 <= count; i += 16) {
        auto* out = reinterpret_cast<__m128i*>(destination + i);
        _mm_storeu_si128(out, four);
        _mm_storeu_si128(out + 1, four);
        _mm_storeu_si128(out + 2, four);
        _mm_storeu_si128(out + 3, four);
    }
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), four);
#endif
    for (; i < count; ++i)
        destination[i] = value;
}

std::uint32_t overPixel(std::uint32_t source, std::uint32_t destination)
{
    const std::uint32_t as = Pixel::alpha(source);
    // An opaque source replaces the destination, and a transparent source over an opaque pixel
    // keeps it. Every other case goes through the full formula.
    if (as == 255)
        return source;
    const std::uint32_t ad = Pixel::alpha(destination);
    if (as == 0 && ad == 255)
        return destination;
    // t is the destination's remaining weight (255-as)*ad, at most 65025.
    const std::uint32_t t = (255 - as) * ad;
    const std::uint32_t sw = as * 255;
    return Pixel::make(overAlpha(as, t), overChannel(Pixel::red(source), sw, Pixel::red(destination), t),
                       overChannel(Pixel::green(source), sw, Pixel::green(destination), t),
                       overChannel(Pixel::blue(source), sw, Pixel::blue(destination), t));
}

void composeOver(const std::uint32_t* source, std::uint32_t* destination, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
        // The vector blend assumes opaque destinations, so if any of the four is not opaque, all
        // four take the scalar path.
        if (!allOpaque(d)) {
            for (std::size_t k = i; k < i + 4; ++k)
                destination[k] = overPixel(source[k], destination[k]);
            continue;
        }
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), sourceOverOpaque(s, d));
    }
#endif
    for (; i < count; ++i)
        destination[i] = overPixel(source[i], destination[i]);
}

void composeOverColour(std::uint32_t colour, std::uint32_t* destination, std::size_t count)
{
    const std::uint32_t as = Pixel::alpha(colour);
    // An opaque colour is a plain fill.
    if (as == 255) {
        setPixels(destination, count, colour);
        return;
    }
    // The colour's share is the same for every pixel.
    const std::uint32_t sw = as * 255;
    const std::uint32_t r = Pixel::red(colour) * sw, g = Pixel::green(colour) * sw, b = Pixel::blue(colour) * sw;
    auto one = [&](std::uint32_t d) {
        const std::uint32_t t = (255 - as) * Pixel::alpha(d);
        return Pixel::make(overAlpha(as, t), (2 * (r + Pixel::red(d) * t) + 65025) / 130050,
                           (2 * (g + Pixel::green(d) * t) + 65025) / 130050,
                           (2 * (b + Pixel::blue(d) * t) + 65025) / 130050);
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    // Each value is a channel times alpha, up to 65025, stored in a short as its 16-bit pattern.
    // The 16-bit multiply and add keep it correct modulo 65536. Lanes follow byte order within
    // each pixel, with 0 in the alpha lane.
    const auto w = [&](std::uint32_t c) { return short(c * as); };
    const __m128i weighted = _mm_setr_epi16(w(Pixel::blue(colour)), w(Pixel::green(colour)), w(Pixel::red(colour)), 0,
                                            w(Pixel::blue(colour)), w(Pixel::green(colour)), w(Pixel::red(colour)), 0);
    const __m128i rest = _mm_set1_epi16(short(255 - as));
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(destination + i);
        const __m128i d = _mm_loadu_si128(at);
        if (allOpaque(d)) {
            _mm_storeu_si128(at, colourOverOpaque(d, weighted, rest));
        } else {
            for (std::size_t k = i; k < i + 4; ++k)
                destination[k] = one(destination[k]);
        }
    }
#endif
    for (; i < count; ++i)
        destination[i] = one(destination[i]);
}

bool resize(const std::uint32_t* source, std::int32_t sourceWidth, std::int32_t sourceHeight,
            std::uint32_t* destination, std::int32_t destinationWidth, std::int32_t destinationHeight,
            eInterpolation interpolation)
{
    // Null pointers or any non-positive size return false without writing anything.
    if (!source || !destination || sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0
        || destinationHeight <= 0)
        return false;
    // Any interpolation other than Nearest uses the bilinear path.
    if (interpolation == eInterpolation::Nearest)
        resizeNearest(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight);
    else
        resizeLinear(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight);
    return true;
}

} // namespace VQ::UIA::ImageOperations
