/*
 * Checks Font against values the test works out for itself: metrics read straight from the font
 * file's tables, advances and bitmaps taken from its glyphs, and pixel colours computed by hand.
 * Most tests build Font(1, size, flags). Others load a face from a stream, or from inputs that are
 * not a valid font, which must measure and draw nothing. Render caches are checked by pointer:
 * fonts with the same size and hinting must share one, and changing the scale and back must return
 * the same cache.
 */
#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/ResourceStream.h"
#include "VQ/GP/Stream.h"
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/Font/FTRenderCache.h"
#include "VQ/UIA/Font/Font.h"
#include "VQ/UIA/Font/FontManager.h"
#include "VQ/UIA/Font/Glyph.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

using namespace VQ::UIA;
namespace Pixel = VQ::UIA::Pixel;

namespace {

using tBytes = std::vector<std::uint8_t>;

class FontTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite builds a Font or opens a ResourceStream.
    static void SetUpTestSuite() { registerEmbeddedResources(); }
};

// Reads the whole file. If the file cannot be opened, the result is empty.
tBytes fontFile(const char* name)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/../../../resources/fonts/" + name, std::ios::binary);
    return tBytes(std::istreambuf_iterator<char>(in), {});
}

// A big-endian 16-bit read returned as signed, so FF 38 gives -200.
std::int32_t be16(const tBytes& b, std::size_t at)
{
    return std::int16_t(std::uint16_t(b[at] << 8 | b[at + 1]));
}

// The design values straight from the font file's 'head' and 'post' tables.
struct tDesign {
    double unitsPerEm, yMin, yMax, underlinePosition, underlineThickness;
};

// Walks the sfnt table directory: the table count is at byte 4, and 16-byte records start at byte
// 12, each with its tag at +0 and its big-endian offset at +8. The head table gives unitsPerEm
// (+18), yMin (+38) and yMax (+42). The post table gives the underline position (+8) and thickness
// (+10).
tDesign designValues(const tBytes& font)
{
    tDesign d{};
    const std::size_t tables = std::size_t(be16(font, 4));
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        const std::string tag(font.begin() + long(record), font.begin() + long(record) + 4);
        const std::size_t offset = std::size_t(std::uint32_t(font[record + 8] << 24 | font[record + 9] << 16
                                                             | font[record + 10] << 8 | font[record + 11]));
        if (tag == "head") {
            // unitsPerEm is unsigned, so the signed read is cast back to keep values above 32767.
            d.unitsPerEm = std::uint16_t(be16(font, offset + 18));
            d.yMin = be16(font, offset + 38);
            d.yMax = be16(font, offset + 42);
        } else if (tag == "post") {
            // FreeType moves the stored top of the underline to its centre.
            d.underlineThickness = be16(font, offset + 10);
            // For example, position -75 and thickness 50 give -75 - 25 = -100.
            d.underlinePosition = be16(font, offset + 8) - be16(font, offset + 10) / 2;
        }
    }
    return d;
}

TEST_F(FontTest, MetricsFollowTheFacesDesignValues)
{
    const tDesign d = designValues(fontFile("OpenSans-Regular.ttf"));
    ASSERT_GT(d.unitsPerEm, 0);
    for (float size : {9.0f, 12.0f, 17.0f, 30.0f}) {
        Font font(1, size, 0);
        ASSERT_TRUE(font.renderCache()) << size;
        const double s = size;
        // Each metric is the design value scaled by size / unitsPerEm and rounded. For example,
        // with 2048 units and yMax 2048, 12 px gives an ascent of 12. Thickness is rounded up, so
        // it is at least 1 pixel when the design value is positive.
        const long ascent = std::lround(s * d.yMax / d.unitsPerEm);
        long lineHeight = std::lround(s * (d.yMax - d.yMin) / d.unitsPerEm);
        const long underline = std::lround(s * d.underlinePosition / d.unitsPerEm);
        // When the distance from the ascent to the underline centre reaches the line height, one
        // more pixel is expected. For example, ascent 13 and underline -1 against a height of 14
        // gives 15.
        if (ascent - underline >= lineHeight)
            ++lineHeight;
        EXPECT_EQ(font.ascent(), ascent) << size;
        EXPECT_EQ(font.lineHeight(), lineHeight) << size;
        EXPECT_EQ(font.underlinePosition(), underline) << size;
        EXPECT_EQ(font.underlineThickness(), long(std::ceil(s * d.underlineThickness / d.unitsPerEm))) << size;
    }
}

TEST_F(FontTest, RenderCachesAreSharedPerSizeAndHintingAndKeptPerScale)
{
    Font a(1, 12.0f, 0), b(1, 12.0f, 0), hinted(1, 12.0f, Font::FlagHinting);
    EXPECT_EQ(a.renderCache(), b.renderCache());
    EXPECT_NE(a.renderCache(), hinted.renderCache());
    const auto twelve = a.renderCache();
    // 12 × 1.5 gives the 18-pixel cache. Setting the scale back to 1.0 must give back the very
    // same 12-pixel cache object, not a new one.
    a.setScale(1.5f);
    ASSERT_TRUE(a.renderCache());
    EXPECT_EQ(a.renderCache()->pixelSize(), 18);
    a.setScale(1.0f);
    EXPECT_EQ(a.renderCache(), twelve) << "the 12-pixel cache is reused";

    // The hinted glyphs come from the face's own instructions: they differ from unhinted ones.
    const Glyph* plain = a.glyph('e');
    const Glyph* instructed = hinted.glyph('e');
    ASSERT_TRUE(plain && instructed);
    EXPECT_NE(plain->bitmap, instructed->bitmap);
}

TEST_F(FontTest, NamedResourceStreamLoadsTheSemiboldFace)
{
    VQ::GP::ResourceStream stream;
    ASSERT_TRUE(stream.open("ravev.ode", "ttfd")) << "names and types match without regard to case";
    // The stream was opened with lower-case names, but the font gets the upper-case name. Its 'W'
    // must differ from the one in Font(1, ...).
    Font font("RAVEV.ODE", stream, 14.0f, 0);
    ASSERT_TRUE(font.renderCache());
    Font regular(1, 14.0f, 0);
    EXPECT_GT(font.lineWidth("Firmware"), 0);
    EXPECT_NE(font.glyph('W')->bitmap, regular.glyph('W')->bitmap);
}

TEST_F(FontTest, FontsWithoutFaceMeasureNothingAndDrawNothing)
{
    const tBytes notAFont = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    tBytes truncated = fontFile("OpenSans-Regular.ttf");
    truncated.resize(2000);
    VQ::GP::MemoryStorage garbage, cut, empty;
    ASSERT_TRUE(garbage.openReadOnly(notAFont.data(), notAFont.size()));
    ASSERT_TRUE(cut.openReadOnly(truncated.data(), truncated.size()));
    VQ::GP::Stream garbageStream(&garbage), cutStream(&cut), emptyStream(&empty);

    // The six fonts fail in different ways: numbers 0 and 999, bytes that are not a font, a font
    // cut to 2000 bytes, storage that was never opened, and size zero. Only the first four are
    // checked for having no render cache.
    std::vector<std::unique_ptr<Font>> fonts;
    fonts.push_back(std::make_unique<Font>(0, 12.0f, 0));
    fonts.push_back(std::make_unique<Font>(999, 12.0f, 0));
    fonts.push_back(std::make_unique<Font>("skin/not-a-font.ttf", garbageStream, 12.0f, 0));
    fonts.push_back(std::make_unique<Font>("skin/cut.ttf", cutStream, 12.0f, 0));
    fonts.push_back(std::make_unique<Font>("skin/closed.ttf", emptyStream, 12.0f, 0));
    fonts.push_back(std::make_unique<Font>(1, 0.0f, 0)); // no pixel size
    Picture picture;
    ASSERT_TRUE(picture.resize(40, 20));
    picture.fillAll(0);
    for (const auto& font : fonts) {
        // Changing the scale and back runs the cache switch on fonts without a face before they
        // are measured and drawn.
        font->setScale(2.0f);
        font->setScale(1.0f);
        EXPECT_EQ(font->advance('A'), 0);
        EXPECT_EQ(font->lineWidth("Hello"), 0);
        font->drawText(picture, {0, 0, 40, 20}, "Hello", 0xFFFFFFFF, 0, 0);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(fonts[std::size_t(i)]->renderCache()) << i;
    EXPECT_EQ(fonts[0]->lineHeight(), 10);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(picture.pixel(x, y), 0u);
}

TEST_F(FontTest, MeasuringWalksUtf8AndStopsAtLineFeeds)
{
    Font font(1, 12.0f, 0);
    const Glyph* a = font.glyph('a');
    ASSERT_TRUE(a);
    // The glyph's advance is in 1/64 pixel and is rounded to whole pixels, so 448 gives 7.
    EXPECT_EQ(font.advance('a'), std::int32_t(std::nearbyint(a->advance / 64.0)));
    const std::int32_t ab = font.advance('a') + font.advance('b');
    // Measuring stops at the first line feed, or after the count given, here 2. maxLineWidth takes
    // the widest line: "abab" is 2 × ab wide, and the empty line after the last line feed adds
    // nothing.
    EXPECT_EQ(font.lineWidth("ab\ncdefgh"), ab);
    EXPECT_EQ(font.lineWidth("abcdef", 2), ab);
    EXPECT_EQ(font.maxLineWidth("ab\nabab\n"), 2 * ab);
    EXPECT_EQ(font.lineWidth("\xC3\xA9"), font.advance(0xE9)) << "é is one character";
    // Characters the face lacks, and malformed UTF-8, measure and draw as "?".
    EXPECT_EQ(font.glyph(0x4E00), font.glyph('?'));
    EXPECT_EQ(font.lineWidth("\xE4\xB8\x80"), font.advance('?'));
    EXPECT_EQ(font.lineWidth("\xFF"), font.advance(0xFFFD)) << "malformed bytes read as U+FFFD";
}

TEST_F(FontTest, FitCountModesDecideOnTheCharacterThatCrossesTheWidth)
{
    Font font(1, 12.0f, 0);
    // A character with an even advance, so that the width can cut it in its middle.
    char wide = 0;
    // Looks for an even advance greater than 4, so that half is exact and a width can end in the
    // middle of the letter.
    for (char c = 'A'; c <= 'Z' && !wide; ++c)
        if (font.advance(std::uint32_t(c)) % 2 == 0 && font.advance(std::uint32_t(c)) > 4)
            wide = c;
    ASSERT_NE(wide, 0);
    const std::string text = std::string("ab") + wide + "cd";
    const std::int32_t before = font.advance('a') + font.advance('b');
    const std::int32_t half = font.advance(std::uint32_t(wide)) / 2;
    struct tCase {
        std::int32_t width;
        int mode;
        std::int32_t bytes;
    } cases[] = {
        {before + half, Font::FitNearest, 2},     // overshoot equal to the room left: excluded
        {before + half + 1, Font::FitNearest, 3}, // overshoot smaller: included
        {before + half + 1, Font::FitInside, 2},
        {before + 1, Font::FitOverflowing, 3},
        {before, Font::FitInside, 2},
        {0, Font::FitOverflowing, 0},
        {100000, Font::FitInside, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(font.fitCount(text, c.width, c.mode), c.bytes) << c.width << " mode " << c.mode;
    // A line feed and an embedded NUL both end the text, so only "ab" counts.
    EXPECT_EQ(font.fitCount("ab\ncd", 100000, Font::FitInside), 2);
    EXPECT_EQ(font.fitCount(std::string_view("ab\0cd", 5), 100000, Font::FitInside), 2);
}

TEST_F(FontTest, AlignmentOffsets)
{
    Font font(1, 12.0f, 0);
    const std::int32_t w = font.lineWidth("abc");
    const std::int32_t W = w + 7; // odd leftover
    // A leftover of 7 pixels gives 7 for right alignment. Centring (flags 0) splits it 4 before
    // the text and 3 after. Text wider than the width gives 0, never a negative offset.
    EXPECT_EQ(font.alignmentOffset("abc", Font::AlignLeft, W), 0);
    EXPECT_EQ(font.alignmentOffset("abc", Font::AlignRight, W), 7);
    EXPECT_EQ(font.alignmentOffset("abc", 0, W), 4) << "the extra pixel goes to the left";
    EXPECT_EQ(font.alignmentOffset("abc\nx", Font::AlignRight, W), 7) << "only the first line counts";
    EXPECT_EQ(font.alignmentOffset("abcabcabc", Font::AlignRight, w), 0);
}

// The leftmost and topmost non-zero pixel, or -1.
Picture::tPoint firstInk(const Picture& p)
{
    Picture::tPoint ink{-1, -1};
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (p.pixel(x, y) != 0) {
                // Rows are scanned from the top, so the first row with ink is the topmost. x is
                // the smallest inked column over all rows, so the point itself need not be inked.
                if (ink.y < 0)
                    ink.y = y;
                if (ink.x < 0 || x < ink.x)
                    ink.x = x;
            }
    return ink;
}

TEST_F(FontTest, DrawGlyphBlendsCoverageIntoThePictureInsideTheClip)
{
    Font font(1, 20.0f, 0);
    const Glyph* g = font.glyph('W');
    ASSERT_TRUE(g && g->width > 4);
    Picture picture;
    ASSERT_TRUE(picture.resize(40, 40));
    const std::uint32_t background = 0x80204060, colour = 0xC0F0A010;
    picture.fillAll(background);
    picture.setOrigin({3, 2});
    picture.setClip({0, 0, 5 + g->left + g->width / 2, 40}); // cuts the glyph in two
    font.drawGlyph(picture, 5, 30, *g, colour);
    // The glyph's box starts at x = 5 + left and y = 30 - top. The test expects both the box and
    // the clip to move by the origin (3, 2).
    const int left = 5 + g->left + 3, top = 30 - g->top + 2;
    const int clipRight = 5 + g->left + g->width / 2 + 3;
    for (int row = 0; row < g->rows; ++row)
        for (int column = 0; column < g->width; ++column) {
            const std::uint32_t coverage = g->bitmap[std::size_t(row * g->pitch + column)];
            // Coverage is scaled by the colour's top byte, 0xC0: full coverage gives 192. A
            // channel then becomes (192 × 0xF0 + 0x20 × 64) >> 8 = 188. The top byte is 0x80 plus
            // the weight, capped at 255. Pixels with zero weight, or right of the clip, keep the
            // background.
            const std::uint32_t weight = coverage * 0xC0 / 255;
            std::uint32_t want = background;
            if (weight > 0 && left + column < clipRight) {
                auto ch = [&](std::uint32_t c, std::uint32_t p) { return (weight * c + p * (256 - weight)) >> 8; };
                want = Pixel::make(std::min<std::uint32_t>(0x80 + weight, 255), ch(0xF0, 0x20), ch(0xA0, 0x40),
                                   ch(0x10, 0x60));
            }
            ASSERT_EQ(picture.pixel(left + column, top + row), want) << column << "," << row;
        }
}

TEST_F(FontTest, DrawTextPlacesLinesByAlignmentAndRestoresTheClip)
{
    Font font(1, 12.0f, 0);
    const std::int32_t height = font.lineHeight(), spacing = 3;
    Picture picture;
    ASSERT_TRUE(picture.resize(120, 80));
    const Picture::tRect rect{10, 5, 110, 75};
    auto inkOf = [&](std::string_view text, std::uint32_t flags) {
        picture.fillAll(0);
        font.drawText(picture, rect, text, 0xFFFFFFFF, flags, spacing);
        return firstInk(picture);
    };
    const Glyph* h = font.glyph('H');
    ASSERT_TRUE(h);
    // Top: the first baseline is rect.top + ascent.
    EXPECT_EQ(inkOf("H", Font::AlignTop | Font::AlignLeft).y, rect.top + font.ascent() - h->top);
    EXPECT_EQ(inkOf("H", Font::AlignTop | Font::AlignLeft).x, rect.left + h->left);
    // Bottom: a trailing line feed adds an empty line below, moving the text up.
    const int bottomOne = inkOf("H", Font::AlignBottom).y;
    EXPECT_EQ(bottomOne, rect.bottom - height + font.ascent() - h->top);
    // Each extra line takes height + spacing rows, so bottom alignment moves the first line up by
    // that much.
    EXPECT_EQ(inkOf("H\n", Font::AlignBottom).y, bottomOne - height - spacing);
    // Centred vertically: (rect height - total) / 2 below the top.
    EXPECT_EQ(inkOf("H", Font::AlignLeft).y, rect.top + (rect.height() - height) / 2 + font.ascent() - h->top);
    // Right-aligned text wider than the rectangle starts at its left.
    const std::string wide(40, 'H');
    EXPECT_EQ(inkOf(wide, Font::AlignRight).x, inkOf(wide, Font::AlignLeft).x);
    // Nothing outside the rectangle, and the clip is back as it was.
    picture.fillAll(0);
    // Six lines of 40 letters overflow the rectangle both across and down, so any ink outside it
    // would show in the check that follows. drawText must also turn off the clip it set.
    font.drawText(picture, rect, wide + "\n" + wide + "\n" + wide + "\n" + wide + "\n" + wide + "\n" + wide,
                  0xFFFFFFFF, 0, 0);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) {
                ASSERT_EQ(picture.pixel(x, y), 0u) << x << "," << y;
            }
    EXPECT_FALSE(picture.clipEnabled());
}

TEST_F(FontTest, UnderlineRunsUnderEveryGlyphIncludingSpaces)
{
    Font font(1, 12.0f, Font::FlagUnderline);
    ASSERT_GT(font.underlineThickness(), 0);
    Picture picture;
    ASSERT_TRUE(picture.resize(60, 30));
    picture.fillAll(0);
    font.drawText(picture, {0, 0, 60, 30}, "   ", 0xFFFFFFFF, Font::AlignTop | Font::AlignLeft, 0);
    // With top alignment the baseline is at ascent, so the underline row is ascent minus the
    // underline position. Spaces have no ink, so the only lit pixels in this row belong to the
    // underline, spanning three advances.
    const int row = font.ascent() - font.underlinePosition();
    const int width = 3 * font.advance(' ');
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(picture.pixel(x, row), x < width ? 0xFFFFFFFFu : 0u) << x;
    // The pixel just above stays black, so the line starts on that row.
    EXPECT_EQ(picture.pixel(1, row - 1), 0u);
}

} // namespace
