/*
 * Checks the pixel compositing of Picture: plot blends a colour onto one pixel with straight
 * alpha, while fillRect and ImageOperations::overPixel use an integer over-composition whose alpha
 * and channels are compared with formulas written out in floating point. Further tests cover how
 * fills, lines and rectangles are clipped and shifted by the origin, that extreme int32
 * coordinates draw nothing instead of wrapping, which pixels a Bresenham line visits, and how an
 * anti-aliased line shares its coverage between neighbouring pixels. Each test makes its own
 * Picture, sizes it with resize and clears it with fillAll before drawing.
 */
#include "VQ/UIA/Picture/ImageOperations.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using VQ::UIA::Picture;
namespace Pixel = VQ::UIA::Pixel;

namespace {

// The blending formula written out in floating point: the integer version
// must stay within one step of it.
std::uint32_t referencePlot(std::uint32_t colour, std::uint32_t pixel)
{
    const double a = Pixel::alpha(colour) / 255.0, A = Pixel::alpha(pixel) / 255.0;
    // Output alpha of straight-alpha over: the colour's own share plus what of the pixel shows
    // through it.
    const double out = a + A * (1 - a);
    // Both fully transparent gives out 0, and the channel division below would divide by zero, so
    // the result is plain 0.
    if (out <= 0)
        return 0;
    auto ch = [&](std::uint32_t c, std::uint32_t C) {
        // Each channel is the alpha-weighted mix divided back by the output alpha, since stored
        // colours are not premultiplied; 0x80FF0000 on 0xFF000000 gives out 1 and red 255*128/255
        // = 128, so 0xFF800000.
        return std::uint32_t(std::lround((c * a + C * A * (1 - a)) / out));
    };
    return Pixel::make(std::uint32_t(std::lround(out * 255)), ch(Pixel::red(colour), Pixel::red(pixel)),
                       ch(Pixel::green(colour), Pixel::green(pixel)), ch(Pixel::blue(colour), Pixel::blue(pixel)));
}

TEST(PictureDrawing, PlotBlendsStraightAlpha)
{
    Picture p;
    ASSERT_TRUE(p.resize(1, 1));
    struct tCase {
        std::uint32_t colour, pixel, expected;
    } cases[] = {
        {0x80FF8040, 0x00000000, 0x80FF8040}, // onto transparent: the colour with its alpha
        {0xFF123456, 0x80ABCDEF, 0xFF123456}, // opaque replaces
        {0x00FFFFFF, 0xFF102030, 0xFF102030}, // transparent does nothing
        // a = 128, e = 127, A = 255: A' = 128 + (127*255+127)/255 = 255;
        // c' = (255*128 + 127 + (255*(0*127)+127)/255) / 255 = 128
        {0x80FF0000, 0xFF000000, 0xFF800000},
    };
    for (const auto& c : cases) {
        p.fillAll(c.pixel);
        p.plot(0, 0, c.colour);
        EXPECT_EQ(p.pixel(0, 0), c.expected) << std::hex << c.colour << " on " << c.pixel;
    }
    // Translucent colours down to alpha 1 over pixels of varied alpha; here a gap of one rounding
    // step per byte against referencePlot is allowed.
    for (std::uint32_t colour : {0x40FF0000u, 0xC0102030u, 0x01FFFFFFu})
        for (std::uint32_t pixel : {0x80FFFFFFu, 0x10000000u, 0xFF00FF00u, 0x01FFFFFFu}) {
            p.fillAll(pixel);
            p.plot(0, 0, colour);
            const std::uint32_t got = p.pixel(0, 0), want = referencePlot(colour, pixel);
            // Bytes are compared one at a time so that an off-by-one in a channel is not judged on
            // the packed 32-bit word.
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(double((got >> shift) & 0xFF), double((want >> shift) & 0xFF), 1.0)
                    << std::hex << colour << " on " << pixel;
        }
}

TEST(PictureDrawing, TranslucentFillMatchesOverCompositionFormula)
{
    Picture p;
    ASSERT_TRUE(p.resize(40, 2));
    p.fillAll(0xC0204060);
    // Covers x 1 to 37 of row 0 only; the checks below also look at the pixels just outside on
    // each side and on row 1.
    p.fillRect(1, 0, 37, 1, 0x80FF8000);
    // Written out from the composition formula in floating point.
    const double as = 128, ad = 192;
    // Channels come out weighted by alpha over 255 and are not divided by the result alpha; red is
    // (255*128 + 32*127*192/255)/255, about 140.
    auto ch = [&](double s, double d) { return std::uint32_t(std::lround((s * as + d * (255 - as) * ad / 255) / 255)); };
    const std::uint32_t t = (255 - 128) * 192;
    // Shift form of t/255 rounded: t = 24384, (t+128)>>8 = 95, (24384+95+128)>>8 = 96, so alpha is
    // 128 + 96 = 224.
    const std::uint32_t alpha = 128 + ((t + ((t + 128) >> 8) + 128) >> 8);
    const std::uint32_t expected = Pixel::make(alpha, ch(0xFF, 0x20), ch(0x80, 0x40), ch(0x00, 0x60));
    for (int x = 1; x < 38; ++x)
        ASSERT_EQ(p.pixel(x, 0), expected) << x;
    EXPECT_EQ(p.pixel(0, 0), 0xC0204060u);
    EXPECT_EQ(p.pixel(38, 0), 0xC0204060u);
    EXPECT_EQ(p.pixel(5, 1), 0xC0204060u);
}

TEST(PictureDrawing, OverCompositionMatchesFloatingPointForAllAlphaPairs)
{
    // as steps by 5 and ad by 3, so both run from 0 up to exactly 255; ASSERT_EQ demands the
    // integer path agree exactly with the rounded floating-point result.
    for (std::uint32_t as = 0; as < 256; as += 5)
        for (std::uint32_t ad = 0; ad < 256; ad += 3) {
            const std::uint32_t s = Pixel::make(as, 250, 7, 128), d = Pixel::make(ad, 3, 200, 129);
            const std::uint32_t got = VQ::UIA::ImageOperations::overPixel(s, d);
            auto ch = [&](double sc, double dc) {
                return std::uint32_t(std::lround((sc * as + dc * (255.0 - as) * ad / 255.0) / 255.0));
            };
            const std::uint32_t t = (255 - as) * ad;
            const std::uint32_t want = Pixel::make(as + ((t + ((t + 128) >> 8) + 128) >> 8), ch(250, 3),
                                                   ch(7, 200), ch(128, 129));
            ASSERT_EQ(got, want) << as << " " << ad;
        }
}

TEST(PictureDrawing, FillRectAndLinesAreClippedAndOffsetByOrigin)
{
    Picture p;
    ASSERT_TRUE(p.resize(10, 10));
    p.fillAll(0);
    p.setOrigin({2, 3});
    p.setClip({0, 0, 4, 4}); // picture (2,3)-(6,7)
    // A rectangle far larger than the picture ends up as exactly the 16 pixels of the clip.
    p.fillRect(-100, -100, 1000, 1000, 0xFF0000FF);
    p.drawHorizontalLine(-5, 5, 100, 0xFFFF0000); // outside the clip
    int inside = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool in = x >= 2 && x < 6 && y >= 3 && y < 7;
            EXPECT_EQ(p.pixel(x, y), in ? 0xFF0000FFu : 0u) << x << "," << y;
            inside += in;
        }
    EXPECT_EQ(inside, 16);
    // Huge coordinates do not wrap around into the picture.
    p.clearClip();
    p.setOrigin({0, 0});
    p.fillAll(0);
    // x plus width is past INT32_MAX here, so an int sum would wrap negative and could land inside
    // the row.
    p.fillRect(INT32_MAX - 1, 0, INT32_MAX, 5, 0xFFFFFFFF);
    p.drawHorizontalLine(INT32_MIN, 0, 5, 0xFFFFFFFF);
    p.setOrigin({5, 0});
    // With origin 5, INT32_MAX - 2 plus the origin overflows in the same way.
    p.fillRect(INT32_MAX - 2, 0, 1, 1, 0xFFFFFFFF);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(p.pixel(x, 0), 0u);
}

TEST(PictureDrawing, DrawRectDrawsOnlyEdgesThatSurviveClipping)
{
    Picture p;
    ASSERT_TRUE(p.resize(8, 8));
    p.fillAll(0);
    p.setClip({0, 0, 5, 8});
    p.drawRect(1, 1, 6, 4, 0xFFFFFFFF); // right edge at x = 6 is clipped away
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Top and bottom edges run x 1 to 4 because the clip stops at x 5; the left edge fills
            // only rows 2 and 3 between them.
            const bool edge = (y == 1 || y == 4) ? (x >= 1 && x < 5) : (y > 1 && y < 4 && x == 1);
            EXPECT_EQ(p.pixel(x, y), edge ? 0xFFFFFFFFu : 0u) << x << "," << y;
        }
}

TEST(PictureDrawing, LineOmitsEndPointAndWalksBresenham)
{
    Picture p;
    ASSERT_TRUE(p.resize(6, 4));
    p.fillAll(0);
    p.drawLine(0, 0, 5, 2, 0xFFFFFFFF);
    // Row 2 ends at x 4: the end point (5, 2) is left unset.
    const char* expected[] = {"XX....", "..XX..", "....X.", "......"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(p.pixel(x, y) != 0, expected[y][x] == 'X') << x << "," << y;
    p.fillAll(0);
    // End points a million pixels out must still light all six pixels of row 1.
    p.drawLine(-1000000, 1, 1000000, 1, 0xFFFFFFFF);
    for (int x = 0; x < 6; ++x)
        EXPECT_NE(p.pixel(x, 1), 0u);
}

TEST(PictureDrawing, SmoothLineSplitsCoverageBetweenNeighbours)
{
    Picture p;
    ASSERT_TRUE(p.resize(10, 4));
    p.fillAll(0);
    // Pixel centres sit on whole coordinates, so y = 1.0 is the centre of row 1, the line starting
    // at x = 1.0 covers half of pixel 1, and ending at 8.5 leaves pixel 9 (8.5 to 9.5) untouched.
    p.drawSmoothLine(1.0f, 1.0f, 8.5f, 1.0f, 0xFFFFFFFF);
    // On a row centre: full coverage on that row, nothing beside it.
    EXPECT_EQ(Pixel::alpha(p.pixel(4, 1)), 255u);
    EXPECT_EQ(p.pixel(4, 2), 0u);
    EXPECT_EQ(p.pixel(4, 0), 0u);
    // The end pixels carry only what the line covers of them.
    EXPECT_NEAR(double(Pixel::alpha(p.pixel(1, 1))), 127.5, 1.0);
    EXPECT_EQ(p.pixel(9, 1), 0u);

    p.fillAll(0);
    p.drawSmoothLine(0.0f, 1.5f, 9.0f, 1.5f, 0xFFFFFFFF);
    // Half-way between two rows: both get half.
    EXPECT_NEAR(double(Pixel::alpha(p.pixel(5, 1))), 127.5, 1.0);
    EXPECT_NEAR(double(Pixel::alpha(p.pixel(5, 2))), 127.5, 1.0);

    // A clip the line's box misses: nothing drawn.
    p.fillAll(0);
    // Only row 3 is inside the clip, while the line's box spans rows 0 to 1.
    p.setClip({0, 3, 10, 4});
    p.drawSmoothLine(0.0f, 0.0f, 9.0f, 1.0f, 0xFFFFFFFF);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(p.pixel(x, y), 0u);
}

} // namespace
