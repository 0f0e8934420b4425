#include "VQ/UIA/Picture/PictureCombiner.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VQ::UIA;
using namespace VQ::UIA::PictureCombinerFunctors;

namespace {

std::unique_ptr<Picture> filled(int w, int h, std::uint32_t colour, bool hasAlpha = false)
{
    auto p = std::make_unique<Picture>();
    p->resize(w, h);
    p->fillAll(colour);
    p->setHasAlpha(hasAlpha);
    return p;
}

TEST(PictureCombiner, BlendUsingAlphaFollowsTheIntegerFormula)
{
    struct tCase {
        std::uint32_t source, destination, expected;
    } cases[] = {
        {0xFF123456, 0xFF654321, 0xFF123456}, // opaque onto opaque replaces the colour
        {0xFF123456, 0x00654321, 0x00654321}, // onto alpha 0: unchanged
        {0x00123456, 0xFF654321, 0xFF654321},
        // l = 128*255 = 32640 -> (32640 + 127 + 1) >> 8 = 128; u = 127
        // B: x = 0x56*128 + 0x21*127 = 15199 -> (15199 + 59 + 1) >> 8 = 59 (0x3B)
        // G: x = 0x34*128 + 0x43*127 = 15165 -> (15165 + 59 + 1) >> 8 = 59 (0x3B)
        // R: x = 0x12*128 + 0x65*127 = 15131 -> (15131*257 + 256) >> 16 = 59 (0x3B)
        {0x80123456, 0xFF654321, 0xFF3B3B3B},
    };
    for (const auto& c : cases) {
        Picture d;
        d.resize(1, 1);
        d.fillAll(c.destination);
        Picture s;
        s.resize(1, 1);
        s.fillAll(c.source);
        PictureCombiner<BlendUsingAlpha>(d).combine(0, 0, 1, 1, s, 0, 0);
        EXPECT_EQ(d.pixel(0, 0), c.expected) << std::hex << c.source << " on " << c.destination;
    }
}

TEST(PictureCombiner, DyeUsingAlphaMaskTintsByMaskAlpha)
{
    struct tCase {
        std::uint32_t mask, dye, destination, expected;
    } cases[] = {
        {0x00FFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00}, // mask alpha 0: unchanged
        {0xFF000000, 0xFF123456, 0x80ABCDEF, 0x80123456}, // full mask and dye: the dye colour, alpha kept
        // t = 255*128 -> 128; u = 127; B: x = 0*127 + 128*255 = 32640 -> (32640+127+1)>>8 = 128
        {0xFF000000, 0x80FFFFFF, 0xFF000000, 0xFF808080},
    };
    for (const auto& c : cases) {
        auto dp = filled(1, 1, c.destination);
        Picture& d = *dp;
        auto mp = filled(1, 1, c.mask, true);
        Picture& m = *mp;
        PictureCombiner<DyeUsingAlphaMask>(d, c.dye).combine(0, 0, 1, 1, m, 0, 0);
        EXPECT_EQ(d.pixel(0, 0), c.expected) << std::hex << c.mask << " " << c.dye;
    }
}

TEST(PictureCombiner, CopySourceCopiesOpaqueRowsAndCompositesTransparentOnes)
{
    auto dp = filled(4, 4, 0xFF000000);
    Picture& d = *dp;
    auto sp = filled(2, 2, 0x80FFFFFF, false);
    Picture& s = *sp;
    PictureCombiner<CopySource>(d).combine(0, 0, 2, 2, s, 0, 0);
    EXPECT_EQ(d.pixel(1, 1), 0x80FFFFFFu) << "without hasAlpha the pixels are copied as they are";
    s.setHasAlpha(true);
    PictureCombiner<CopySource>(d).combine(2, 2, 2, 2, s, 0, 0);
    EXPECT_EQ(d.pixel(3, 3), 0xFF808080u);
    EXPECT_EQ(d.pixel(2, 1), 0xFF000000u);
}

TEST(PictureCombiner, ClipsToDestinationClipAndSourceBoundsWithOrigins)
{
    auto dp = filled(8, 8, 0);
    Picture& d = *dp;
    Picture s;
    s.resize(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            s.row(y)[x] = 0xFF000000u | std::uint32_t(y * 4 + x + 1);
    d.setOrigin({1, 1});
    d.setClip({0, 0, 3, 3}); // picture (1,1)-(4,4)
    // Asks for more than the source has; starts left of it.
    PictureCombiner<CopySource>(d).combine(-1, -1, 10, 10, s, -1, -1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // destination (x, y) = drawing (x-1, y-1) = source (x-1, y-1)
            const bool in = x >= 1 && x < 4 && y >= 1 && y < 4;
            const std::uint32_t want = in ? 0xFF000000u | std::uint32_t((y - 1) * 4 + (x - 1) + 1) : 0u;
            EXPECT_EQ(d.pixel(x, y), want) << x << "," << y;
        }

    // A negative size is normalised; a rectangle entirely off the source draws nothing.
    auto ep = filled(4, 4, 0);
    Picture& e = *ep;
    PictureCombiner<CopySource>(e).combine(2, 2, -2, -2, s, 2, 2);
    EXPECT_EQ(e.pixel(0, 0), 0xFF000001u);
    EXPECT_EQ(e.pixel(1, 1), 0xFF000006u);
    EXPECT_EQ(e.pixel(2, 2), 0u);
    auto fp = filled(4, 4, 0);
    Picture& f = *fp;
    PictureCombiner<CopySource>(f).combine(0, 0, 4, 4, s, 100, INT32_MAX);
    EXPECT_EQ(f.pixel(0, 0), 0u);
}

} // namespace
