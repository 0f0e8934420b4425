/*
 * Checks the pixel routines of ImageOperations on 32-bit pixels with alpha in the top byte. It
 * covers resize with linear and nearest sampling, composeOver and composeOverColour against
 * overPixel, and the bounds of setPixels. Linear resize is compared both with hand-worked values
 * and with a floating-point bilinear reference defined here.
 */
#include "VQ/UIA/Picture/ImageOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace VQ::UIA::ImageOperations;

namespace {

TEST(ImageOperations, LinearResizeInterpolatesBetweenCentresAndReplicatesBorders)
{
    const std::vector<std::uint32_t> source = {0xFF000000, 0xFF0000FF}; // 2 x 1
    std::vector<std::uint32_t> out(4);
    // Centres follow (d + 0.5) * 2 / 4 - 0.5 for d from 0 to 3.
    ASSERT_TRUE(resize(source.data(), 2, 1, out.data(), 4, 1, eInterpolation::Linear));
    // Centres at -0.25, 0.25, 0.75, 1.25: the outer ones replicate the border.
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[1], 0xFF000040u); // 0.25 * 255 = 63.75 -> 64
    // 0.75 * 255 = 191.25, rounded to 191.
    EXPECT_EQ(out[2], 0xFF0000BFu);
    EXPECT_EQ(out[3], 0xFF0000FFu);

    // Every channel separately, alpha included; vertical as horizontal.
    const std::vector<std::uint32_t> column = {0x00FF00FF, 0xFF00FF00}; // 1 x 2
    std::vector<std::uint32_t> tall(4);
    ASSERT_TRUE(resize(column.data(), 1, 2, tall.data(), 1, 4, eInterpolation::Linear));
    EXPECT_EQ(tall[0], 0x00FF00FFu);
    // At 0.25, alpha and green rise a quarter of the way from 0 to 255, giving 0x40, while red and
    // blue fall three quarters of the way, to 0xBF.
    EXPECT_EQ(tall[1], 0x40BF40BFu);
    EXPECT_EQ(tall[3], 0xFF00FF00u);
}

// Bilinear interpolation between pixel centres in floating point, borders replicated.
std::uint32_t bilinearReference(const std::vector<std::uint32_t>& source, int sw, int sh, int dw, int dh, int x, int y)
{
    auto axis = [](int d, int sourceSize, int destinationSize, int& first, int& second, double& weight) {
        double position = (d + 0.5) * sourceSize / destinationSize - 0.5;
        // Clamping the position to the outer pixel centres replicates the border. The second index
        // is clamped too, so the last pixel is paired with itself.
        position = std::clamp(position, 0.0, double(sourceSize - 1));
        first = int(position);
        second = std::min(first + 1, sourceSize - 1);
        weight = position - first;
    };
    int x0, x1, y0, y1;
    double wx, wy;
    axis(x, sw, dw, x0, x1, wx);
    axis(y, sh, dh, y0, y1, wy);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto at = [&](int px, int py) { return double((source[std::size_t(py * sw + px)] >> shift) & 0xFF); };
        const double top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
        const double bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
        // Each byte is blended separately and rounded to the nearest integer before being put back
        // in place.
        out |= std::uint32_t(std::lround(top * (1 - wy) + bottom * wy)) << shift;
    }
    return out;
}

TEST(ImageOperations, LinearResizeAgreesWithFloatingPointBilinearWithinOneStep)
{
    const int sw = 7, sh = 5;
    std::vector<std::uint32_t> source(sw * sh);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = std::uint32_t(i * 2654435761u);
    // Sizes enlarge, shrink and reach 1 x 1, where the centre falls exactly on source pixel (3,
    // 2).
    for (auto [dw, dh] : {std::pair{13, 9}, {14, 10}, {3, 2}, {5, 4}, {1, 1}}) {
        std::vector<std::uint32_t> out(std::size_t(dw * dh));
        ASSERT_TRUE(resize(source.data(), sw, sh, out.data(), dw, dh, eInterpolation::Linear));
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const std::uint32_t got = out[std::size_t(y * dw + x)];
                const std::uint32_t want = bilinearReference(source, sw, sh, dw, dh, x, y);
                for (int shift = 0; shift < 32; shift += 8)
                    ASSERT_NEAR(double((got >> shift) & 0xFF), double((want >> shift) & 0xFF), 1.0)
                        << dw << "x" << dh << " at " << x << "," << y;
            }
    }
}

TEST(ImageOperations, NearestResizePicksTheSourcePixelUnderEachCentre)
{
    const std::vector<std::uint32_t> source = {1, 2, 3, 4, 5, 6}; // 3 x 2
    std::vector<std::uint32_t> out(6 * 1);
    ASSERT_TRUE(resize(source.data(), 3, 2, out.data(), 6, 1, eInterpolation::Nearest));
    // Row centre 0.5 * 2 / 1 = 1.0 -> source row 1.
    EXPECT_EQ(out, (std::vector<std::uint32_t>{4, 4, 5, 5, 6, 6}));
    std::vector<std::uint32_t> small(1);
    ASSERT_TRUE(resize(source.data(), 3, 2, small.data(), 1, 1, eInterpolation::Nearest));
    // For one pixel the centre maps to column 1.5 and row 1.0, which is source pixel 5.
    EXPECT_EQ(small[0], 5u);
    // A zero-sized destination makes resize return false.
    EXPECT_FALSE(resize(source.data(), 3, 2, small.data(), 0, 1, eInterpolation::Nearest));
}

// Runs take a four-pixel path for opaque destinations and a per-pixel one
// otherwise; both must give the per-pixel formula's result.
TEST(ImageOperations, RunsAgreeWithThePerPixelFormula)
{
    // Every source alpha from 0 to 255 is tried, so both paths see transparent, partial and opaque
    // sources.
    for (std::uint32_t as = 0; as < 256; ++as) {
        std::vector<std::uint32_t> source(11), over(11), colour(11), expectedOver(11), expectedColour(11);
        const std::uint32_t fill = (as << 24) | 0x00C08011u;
        for (std::uint32_t i = 0; i < 11; ++i) {
            source[i] = (as << 24) | (i * 23u << 16) | ((255 - i * 20) << 8) | (as ^ 0x5A);
            // The first eight destination pixels are opaque, the rest not.
            const std::uint32_t alpha = i < 8 ? 255 : 40 * i - 300;
            over[i] = colour[i] = (alpha << 24) | ((i * 31 + as) & 0xFF) << 16 | (i * 7) << 8 | (255 - as);
            expectedOver[i] = overPixel(source[i], over[i]);
            expectedColour[i] = overPixel(fill, colour[i]);
        }
        composeOver(source.data(), over.data(), over.size());
        ASSERT_EQ(over, expectedOver) << as;
        composeOverColour(fill, colour.data(), colour.size());
        ASSERT_EQ(colour, expectedColour) << as;
    }
    std::vector<std::uint32_t> run(13, 0);
    // Starting one pixel in leaves a zero guard at each end, showing that nothing outside the run
    // is written.
    setPixels(run.data() + 1, 11, 0xDEADBEEF);
    EXPECT_EQ(run.front(), 0u);
    EXPECT_EQ(run.back(), 0u);
    EXPECT_EQ(std::count(run.begin(), run.end(), 0xDEADBEEFu), 11);
}

} // namespace
