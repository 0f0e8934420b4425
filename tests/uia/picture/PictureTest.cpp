/*
 * Tests Picture's buffer and property handling: resize makes one allocation with a 40-byte header
 * ahead of the pixels and refuses sizes whose byte count overflows, and setOrigin, setClip and
 * ClipScope together decide where drawing lands. Other tests round-trip the frame, slicing and
 * margin properties through a Stream over MemoryStorage, check how scaledCopy rounds size and
 * margins, flip rows, and check the per-frame masks analyseSlices builds from the alpha of each
 * cell. Every test builds its own Picture, so no state passes between tests.
 */
#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/Stream.h"
#include "VQ/UIA/Picture/ClipScope.h"
#include "VQ/UIA/Picture/Picture.h"

#include <gtest/gtest.h>

#include <cstring>

using VQ::UIA::ClipScope;
using VQ::UIA::Picture;

namespace {

using tRect = Picture::tRect;

TEST(Picture, AllocateKeepsLargerBufferUnlessForcedAndRefusesOverflowingSizes)
{
    Picture p;
    ASSERT_TRUE(p.resize(10, 10));
    // Allocation is width*height*4 bytes plus a 40-byte header, and pixels() points just past that
    // header.
    EXPECT_EQ(p.allocatedBytes(), 10 * 10 * 4 + 40);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(p.pixels()), p.header() + 40);
    // Shrinking keeps the 440-byte buffer; only the third argument true makes resize reallocate to
    // 104 bytes.
    ASSERT_TRUE(p.resize(4, 4));
    EXPECT_EQ(p.allocatedBytes(), 440) << "a smaller size keeps the buffer";
    ASSERT_TRUE(p.resize(4, 4, true));
    EXPECT_EQ(p.allocatedBytes(), 4 * 4 * 4 + 40);

    // 65536 x 65536 x 4 wraps to 0 in 32 bits; it must not become a 40-byte buffer.
    for (auto [w, h] : {std::pair{65536, 65536}, {-1, 5}, {40000, 40000}}) {
        EXPECT_FALSE(p.resize(w, h)) << w << " x " << h;
        EXPECT_EQ(p.allocatedBytes(), 0);
        EXPECT_EQ(p.pixels(), nullptr);
        EXPECT_EQ(p.width(), 0) << "a failed resize leaves no size that would address missing pixels";
        EXPECT_EQ(p.height(), 0);
        // With width and height 0 these calls must not touch the null pixel pointer.
        p.fillRect(0, 0, 100, 100, 0xFF00FF00); // draws nothing, touches nothing
        p.plot(1, 1, 0xFF00FF00);
    }
}

TEST(Picture, ClipIsTranslatedByOriginAndStaysInPlaceWhenOriginMoves)
{
    Picture p;
    ASSERT_TRUE(p.resize(20, 20));
    p.setOrigin({5, 5});
    // The clip is given relative to the origin and stored in picture coordinates: {0,0,10,10} plus
    // (5,5) becomes {5,5,15,15}.
    p.setClip({0, 0, 10, 10});
    EXPECT_TRUE(p.clipEnabled());
    EXPECT_EQ(p.clip(), (tRect{5, 5, 15, 15}));
    // Moving the origin later leaves the stored clip where it was.
    p.setOrigin({-3, 2});
    EXPECT_EQ(p.clip(), (tRect{5, 5, 15, 15}));
    EXPECT_EQ(p.origin(), (Picture::tPoint{-3, 2}));

    // (100,100) lies off the 20 x 20 picture, so after intersecting with it the clip is empty.
    p.setClip({100, 100, 120, 120});
    EXPECT_TRUE(p.clip().empty());
    p.fillAll(0);
    p.fillRect(-50, -50, 200, 200, 0xFFFFFFFF);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(p.pixel(x, y), 0u) << "an empty clip draws nothing";

    // resize drops the clip and origin; with no clip, clip() reports the whole picture.
    p.resize(20, 20);
    EXPECT_FALSE(p.clipEnabled());
    EXPECT_EQ(p.origin(), (Picture::tPoint{0, 0}));
    EXPECT_EQ(p.clip(), (tRect{0, 0, 20, 20}));
}

TEST(Picture, ClipScopeIntersectsAndRestores)
{
    Picture p;
    ASSERT_TRUE(p.resize(20, 20));
    p.fillAll(0);
    {
        ClipScope scope(p, {2, 2, 6, 6});
        EXPECT_EQ(p.clip(), (tRect{2, 2, 6, 6}));
        {
            // A nested scope intersects with the current clip: {4,0,10,10} and {2,2,6,6} leave
            // {4,2,6,6}.
            ClipScope inner(p, {4, 0, 10, 10});
            EXPECT_EQ(p.clip(), (tRect{4, 2, 6, 6}));
            // This origin change is undone when the inner scope ends, as the check after it shows.
            p.setOrigin({1, 1});
        }
        EXPECT_EQ(p.clip(), (tRect{2, 2, 6, 6}));
        EXPECT_EQ(p.origin(), (Picture::tPoint{0, 0}));
        // Clip {2,2,6,6} lets this fill reach x and y 2 to 5, so (6,5) and (1,2) stay 0.
        p.fillRect(0, 0, 20, 20, 0xFF112233);
    }
    // Leaving the outer scope returns to no clip at all.
    EXPECT_FALSE(p.clipEnabled());
    EXPECT_EQ(p.pixel(2, 2), 0xFF112233u);
    EXPECT_EQ(p.pixel(5, 5), 0xFF112233u);
    EXPECT_EQ(p.pixel(6, 5), 0u);
    EXPECT_EQ(p.pixel(1, 2), 0u);
}

TEST(Picture, PropertiesRoundTripThroughTheirStoredForm)
{
    Picture p;
    p.setHasAlpha(true);
    p.setFramesSideBySide(true);
    p.setFrameCount(4);
    // Slicing is two bits, top/bottom 1 and left/right 2, so turning top/bottom back off leaves
    // 0x2.
    p.setTopBottomSlicing(true);
    p.setLeftRightSlicing(true);
    p.setTopBottomSlicing(false);
    p.setMarginTop(1);
    p.setMarginBottom(-2);
    p.setMarginLeft(3);
    // 70000 needs more than 16 bits, so the stored margin must hold a full int32.
    p.setMarginRight(70000);
    EXPECT_EQ(p.sliceFlags(), 0x2);

    VQ::GP::MemoryStorage storage;
    ASSERT_TRUE(storage.openOwned(0, 64));
    VQ::GP::Stream stream(&storage);
    ASSERT_TRUE(p.write(stream));
    // The record is 33 bytes; the fields checked sit at offsets 0, 4, 5, 9, 13 and 29, the right
    // margin filling the last four.
    ASSERT_EQ(storage.size(), 33u);
    const std::uint8_t* b = storage.data();
    EXPECT_EQ(b[0], 1);  // version
    EXPECT_EQ(b[4], 1);  // hasAlpha
    EXPECT_EQ(b[5], 2);  // frameLayout
    EXPECT_EQ(b[9], 4);  // frameCount
    EXPECT_EQ(b[13], 2); // sliceFlags
    std::int32_t right = 0;
    std::memcpy(&right, b + 29, 4);
    EXPECT_EQ(right, 70000);

    // Rewind the same storage so the second Picture reads what was just written.
    storage.seek(0, VQ::GP::IStorage::OriginStart);
    Picture q;
    ASSERT_TRUE(q.read(stream));
    EXPECT_TRUE(q.hasAlpha());
    EXPECT_EQ(q.frameLayout(), 2);
    EXPECT_EQ(q.frameCount(), 4);
    EXPECT_EQ(q.sliceFlags(), 2);
    EXPECT_EQ(q.marginTop(), 1);
    EXPECT_EQ(q.marginBottom(), -2);
    EXPECT_EQ(q.marginLeft(), 3);
    EXPECT_EQ(q.marginRight(), 70000);

    // A short record changes nothing.
    VQ::GP::MemoryStorage shortStorage;
    // Only the first 20 of the 33 bytes; read must fail and leave r's defaults: no alpha, layout
    // 1, no frames.
    ASSERT_TRUE(shortStorage.openReadOnly(storage.data(), 20));
    VQ::GP::Stream shortStream(&shortStorage);
    Picture r;
    EXPECT_FALSE(r.read(shortStream));
    EXPECT_FALSE(r.hasAlpha());
    EXPECT_EQ(r.frameLayout(), 1);
    EXPECT_EQ(r.frameCount(), 0);
}

TEST(Picture, ScaledCopyRoundsSizeAndMarginsHalfAwayFromZero)
{
    Picture p;
    ASSERT_TRUE(p.resize(5, 3));
    p.fillAll(0xFF808080);
    p.setHasAlpha(true);
    p.setFrameCount(3);
    p.setTopBottomSlicing(true);
    for (auto setter : {&Picture::setMarginTop, &Picture::setMarginBottom, &Picture::setMarginLeft,
                        &Picture::setMarginRight})
        (p.*setter)(3);
    // Size and margins double, while hasAlpha, frameCount and sliceFlags are copied unchanged; a
    // uniform grey stays grey at the far corner.
    const auto twice = p.scaledCopy(2.0f, false);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->width(), 10);
    EXPECT_EQ(twice->height(), 6);
    EXPECT_EQ(twice->marginTop(), 6);
    EXPECT_EQ(twice->marginRight(), 6);
    EXPECT_TRUE(twice->hasAlpha());
    EXPECT_EQ(twice->frameCount(), 3);
    EXPECT_EQ(twice->sliceFlags(), 1);
    EXPECT_EQ(twice->pixel(9, 5), 0xFF808080u);
    // Half of 5 x 3 is 2.5 x 1.5, and the margins become 1.5, each rounded away from zero.
    const auto half = p.scaledCopy(0.5f, true);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width(), 3); // 2.5 -> 3
    EXPECT_EQ(half->height(), 2); // 1.5 -> 2
    EXPECT_EQ(half->marginLeft(), 2);
    EXPECT_EQ(half->marginBottom(), 2);
}

TEST(Picture, FlipVerticallySwapsRows)
{
    Picture p;
    ASSERT_TRUE(p.resize(2, 3));
    // Each row's low byte is its row number, so after the flip the rows read 2, 1, 0 from the top.
    for (int y = 0; y < 3; ++y)
        p.fillRect(0, y, 2, 1, 0xFF000000u | std::uint32_t(y));
    p.flipVertically();
    EXPECT_EQ(p.pixel(1, 0), 0xFF000002u);
    EXPECT_EQ(p.pixel(0, 1), 0xFF000001u);
    EXPECT_EQ(p.pixel(1, 2), 0xFF000000u);
}

// One analyseSlices case: frame layout and count, slice bits (1 top/bottom, 2 left/right), whether
// the picture has alpha, and the masks expected, one per frame.
struct tSliceCase {
    const char* name;
    int frameLayout;
    int frameCount;
    int sliceFlags;
    bool hasAlpha;
    // Nine bits per frame, bit row*3+column of the 3 x 3 cell grid, set when the cell holds no
    // opaque pixel; 511 means all nine are empty.
    std::vector<std::int32_t> masks;
};

// A 12 x 6 picture: two 6 x 6 frames side by side or two 12 x 3 frames
// stacked; margins 2 all round. One opaque pixel at (1, 1) and one at (9, 4).
TEST(Picture, AnalyseSlicesMarksEmptyCellsPerFrame)
{
    const tSliceCase cases[] = {
        // (9, 4) is (3, 4) in the second frame: middle column, bottom row.
        {"side by side, both margins", 2, 2, 3, true, {511 & ~1, 511 & ~(1 << 7)}},
        // 12 x 3 frames without top and bottom margins: everything is in the middle row.
        {"stacked, left/right only", 1, 2, 2, true, {511 & ~(1 << 3), 511 & ~(1 << 4)}},
        {"no slicing", 2, 2, 0, true, {}},
        {"opaque picture", 2, 2, 3, false, {}},
    };
    for (const auto& c : cases) {
        Picture p;
        ASSERT_TRUE(p.resize(12, 6));
        // Transparent everywhere except the two opaque pixels; (1,1) lies in the top-left cell of
        // the first frame, so bit 0 is cleared there.
        p.fillAll(0x00FFFFFF);
        p.plot(1, 1, 0xFF000000);
        p.plot(9, 4, 0xFF000000);
        p.setFrameLayout(c.frameLayout);
        p.setFrameCount(c.frameCount);
        p.setTopBottomSlicing(c.sliceFlags & 1);
        p.setLeftRightSlicing(c.sliceFlags & 2);
        for (auto setter : {&Picture::setMarginTop, &Picture::setMarginBottom, &Picture::setMarginLeft,
                            &Picture::setMarginRight})
            (p.*setter)(2);
        p.setHasAlpha(c.hasAlpha);
        p.analyseSlices();
        EXPECT_EQ(p.sliceMasks(), c.masks) << c.name;
    }
}

TEST(Picture, AnalyseSlicesSkipsFramesWithoutMiddleCell)
{
    Picture p;
    // 4 columns with left and right margins of 2 leave the middle column zero wide, so no frame
    // gets a mask and the result is empty.
    ASSERT_TRUE(p.resize(4, 4));
    p.fillAll(0);
    p.setHasAlpha(true);
    p.setLeftRightSlicing(true);
    p.setMarginLeft(2);
    p.setMarginRight(2);
    p.analyseSlices();
    EXPECT_TRUE(p.sliceMasks().empty());
}

} // namespace
