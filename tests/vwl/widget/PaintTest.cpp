// The canvas and the pane's repaint in memory at scales 1, 1.5 and 2.
#include "WidgetTestSupport.h"

#include "VQ/VWL/Widget/BackgroundDrawingCanvas.h"

#include "VQ/UIA/Picture/Picture.h"

#include <gtest/gtest.h>

#include <random>

namespace VQ::VWL {
namespace {

// Returns a w × h picture filled with colour (0 by default); a failed resize is flagged by
// EXPECT_TRUE, but the picture is still returned. Callers keep the owner alive and work through a
// reference.
std::unique_ptr<UIA::Picture> blank(std::int32_t w, std::int32_t h, std::uint32_t colour = 0)
{
    auto p = std::make_unique<UIA::Picture>();
    EXPECT_TRUE(p->resize(w, h));
    p->fillAll(colour);
    return p;
}

class CanvasScale : public ::testing::TestWithParam<float> {};

TEST_P(CanvasScale, AdjacentRectanglesMeetWithoutGapOrOverlap)
{
    const float scale = GetParam();
    auto targetOwner = blank(40, 20);
    auto& target = *targetOwner;
    // The canvas takes design coordinates and scales them by scale into target.
    BackgroundDrawingCanvas canvas(target, scale);
    // Translucent: a pixel filled twice or never would differ from the rest.
    for (int x = 0; x < 15; x += 3)
        canvas.fillRect({x, 1, 3, 5}, 0x80FF0000u);
    // The expected device extent uses lround. At 1.5, right = lround(22.5) = 23, top = 2 and
    // bottom = 9.
    const std::int32_t right = std::int32_t(std::lround(15 * scale)), top = std::int32_t(std::lround(scale)),
                       bottom = std::int32_t(std::lround(6 * scale));
    // This is the colour of a pixel filled exactly once, taken from the first column.
    const std::uint32_t once = target.pixel(0, top);
    EXPECT_NE(once, 0u);
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 40; ++x) {
            const bool inside = x < right && y >= top && y < bottom;
            ASSERT_EQ(target.pixel(x, y), inside ? once : 0u) << x << "," << y << " at " << scale;
        }
}

TEST_P(CanvasScale, ClipAndOriginLimitEveryOperation)
{
    const float scale = GetParam();
    auto targetOwner = blank(60, 60);
    auto& target = *targetOwner;
    BackgroundDrawingCanvas canvas(target, scale);
    // The origin shifts every operation by (10, 10), and the clip is given in origin coordinates,
    // so only design 10..15 on each axis may change.
    canvas.setOrigin(10, 10);
    canvas.setClip({0, 0, 5, 5});
    // Each operation reaches far beyond the clip on purpose.
    canvas.fillRect({-100, -100, 1000, 1000}, 0xFF00FF00u);
    canvas.drawLine(-50, 2, 50, 2, 0xFFFF0000u);
    canvas.frameRect({-3, -3, 100, 100}, 0xFF0000FFu);
    canvas.restoreClip();
    // At 1.5, lo = 15 and hi = lround(22.5) = 23.
    const std::int32_t lo = std::int32_t(std::lround(10 * scale)), hi = std::int32_t(std::lround(15 * scale));
    for (std::int32_t y = 0; y < 60; ++y)
        for (std::int32_t x = 0; x < 60; ++x) {
            const bool inside = x >= lo && x < hi && y >= lo && y < hi;
            if (!inside) {
                ASSERT_EQ(target.pixel(x, y), 0u) << x << "," << y;
            }
        }
    // The clip's top-left keeps the fill, because the line lies at y 2 and the frame's edges at -3
    // and 96, all away from that pixel.
    EXPECT_EQ(target.pixel(lo, lo), 0xFF00FF00u);
}

INSTANTIATE_TEST_SUITE_P(Scales, CanvasScale, ::testing::Values(1.0f, 1.5f, 2.0f));

// Three stacked 4 x 4 frames: red, green, blue; the middle one has a white
// 1-pixel rim, so stretching shows whether corners and edges keep their size.
std::unique_ptr<UIA::Picture> frames()
{
    // The three 4 × 4 frames stack vertically in a 4 × 12 picture: frame f occupies rows 4f to 4f
    // + 3.
    auto owner = blank(4, 12);
    auto& p = *owner;
    p.setHasAlpha(true);
    p.setFrameCount(3);
    const std::uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p.row(f * 4 + y)[x] = (f == 1 && (x == 0 || y == 0 || x == 3 || y == 3)) ? 0xFFFFFFFFu : colours[f];
    return owner;
}

TEST(CanvasPictures, FramesByIndexAndNothingOutOfRange)
{
    auto pictureOwner = frames();
    auto& picture = *pictureOwner;
    auto targetOwner = blank(10, 10);
    auto& target = *targetOwner;
    BackgroundDrawingCanvas canvas(target, 1.0f);
    // Frame 2 is blue, and drawn at (1, 1) it covers 1..4 on both axes, so (5, 5) stays blank.
    canvas.drawPicture(1, 1, picture, 2);
    EXPECT_EQ(target.pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(target.pixel(4, 4), 0xFF0000FFu);
    EXPECT_EQ(target.pixel(5, 5), 0u);
    auto untouchedOwner = blank(10, 10);
    auto& untouched = *untouchedOwner;
    BackgroundDrawingCanvas other(untouched, 1.0f);
    // Indices below zero, equal to the frame count, or far beyond it draw nothing.
    for (int frame : {-1, 3, 1000})
        other.drawPicture(0, 0, picture, frame);
    for (std::int32_t i = 0; i < 100; ++i)
        ASSERT_EQ(untouched.pixels()[i], 0u);
}

TEST(CanvasPictures, NineSliceKeepsCornersAndEdges)
{
    auto pictureOwner = frames();
    auto& picture = *pictureOwner;
    // One-pixel margins on all four sides keep the corners and edges at one pixel while the centre
    // stretches.
    picture.setTopBottomSlicing(true);
    picture.setLeftRightSlicing(true);
    for (auto set : {&UIA::Picture::setMarginTop, &UIA::Picture::setMarginBottom, &UIA::Picture::setMarginLeft,
                     &UIA::Picture::setMarginRight})
        (picture.*set)(1);
    auto targetOwner = blank(20, 12);
    auto& target = *targetOwner;
    BackgroundDrawingCanvas canvas(target, 1.0f);
    // The 15 × 9 target at (2, 1) spans x 2..16 and y 1..9; its rim must be white and the rest
    // green.
    canvas.drawPictureStretched({2, 1, 15, 9}, picture, 1);
    for (std::int32_t y = 0; y < 12; ++y)
        for (std::int32_t x = 0; x < 20; ++x) {
            const bool inside = x >= 2 && x < 17 && y >= 1 && y < 10;
            const bool rim = inside && (x == 2 || x == 16 || y == 1 || y == 9);
            ASSERT_EQ(target.pixel(x, y), !inside ? 0u : rim ? 0xFFFFFFFFu : 0xFF00FF00u) << x << "," << y;
        }
    // Borders wider than the target share it; nothing is read or written outside.
    picture.setMarginLeft(4);
    picture.setMarginRight(4);
    auto smallOwner = blank(4, 4);
    auto& small = *smallOwner;
    BackgroundDrawingCanvas smallCanvas(small, 1.0f);
    smallCanvas.drawPictureStretched({1, 1, 2, 2}, picture, 1);
    EXPECT_EQ(small.pixel(0, 0), 0u);
    EXPECT_EQ(small.pixel(3, 3), 0u);
    // (1, 1) takes the white corner of the rim, and the pixels around the 2 × 2 target stay blank.
    EXPECT_EQ(small.pixel(1, 1), 0xFFFFFFFFu);
}

TEST(CanvasPictures, DyeUsesTheAlphaAsMask)
{
    auto maskOwner = blank(2, 1);
    auto& mask = *maskOwner;
    mask.setHasAlpha(true);
    // Only the mask's alpha counts: the second pixel is white but has alpha 0, so the target keeps
    // its colour there.
    mask.row(0)[0] = 0xFF000000u; // full
    mask.row(0)[1] = 0x00FFFFFFu; // none
    auto targetOwner = blank(2, 1, 0xFF102030u);
    auto& target = *targetOwner;
    BackgroundDrawingCanvas canvas(target, 1.0f);
    canvas.drawDyed({0, 0, 2, 1}, 0xFFC08040u, mask, 0);
    EXPECT_EQ(target.pixel(0, 0), 0xFFC08040u);
    EXPECT_EQ(target.pixel(1, 0), 0xFF102030u);
}

// A tree of translucent bars: incremental repaints after random changes give
// the same pixels as a full repaint, and change nothing outside the region.
class RepaintScale : public ::testing::TestWithParam<float> {};

TEST_P(RepaintScale, IncrementalEqualsFull)
{
    const float scale = GetParam();
    Pane pane;
    pane.setScale(scale);
    pane.setStyleSet(WidgetTest::styleSetFrom(
        "Bar#R { width: 120; height: 80; margin: 3; spacing: 2; background-color: rgba(10, 20, 30, 255); }"
        "Bar { min-width: 0; min-height: 0; background-color: rgba(200, 40, 40, 120);"
        " background-border-color: rgba(0, 0, 255, 90); }"
        "Bar#C { background-color: rgba(40, 200, 40, 150); }"));
    // Root R holds A with three children, B with two, and C, making nine widgets in all.
    WidgetPtr root = WidgetTest::treeInPane(pane,
        "Bar R dir=16\n  Bar A dir=1 flex=1\n    Bar A1\n    Bar A2\n    Bar A3\n  Bar B dir=4096\n    Bar B1\n"
        "    Bar B2\n  Bar C\n");
    pane.update();
    const std::int32_t w = std::int32_t(std::lround(120 * scale)), h = std::int32_t(std::lround(80 * scale));
    auto incrementalOwner = blank(w, h);
    auto& incremental = *incrementalOwner;
    // The first full paint fills incremental, which from then on receives only dirty repaints.
    pane.paint(incremental);
    std::vector<Widget*> all;
    // Collects the widgets depth first, root first, so all[0] is the root.
    std::function<void(Widget&)> collect = [&](Widget& widget) {
        all.push_back(&widget);
        for (auto& child : widget.children())
            collect(*child);
    };
    collect(*root);
    // The fixed seed makes the 40 rounds the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // The index starts at 1, so the root is never changed; any of the other eight widgets may
        // be.
        Widget& widget = *all[1 + random() % (all.size() - 1)];
        switch (random() % 4) {
        case 0: widget.setWidth(std::int32_t(random() % 50)); break;
        case 1: widget.setHeight(std::int32_t(random() % 40)); break;
        case 2: widget.setVisible(!widget.isVisible()); break;
        default: widget.setZIndex(std::int32_t(random() % 3)); break;
        }
        // Layout is updated before the repaint so that the dirty region reflects the change.
        pane.update();
        UIA::Picture before;
        ASSERT_TRUE(before.resize(w, h));
        // Snapshot taken before the repaint, used to check that pixels outside the region stay
        // unchanged.
        std::copy_n(incremental.pixels(), std::size_t(w) * std::size_t(h), before.pixels());
        // The returned rectangles are in design units; below they are scaled and rounded with
        // lround, the same as the picture size.
        const std::vector<Rect> region = pane.repaintDirty(incremental);
        auto fullOwner = blank(w, h);
        auto& full = *fullOwner;
        pane.paint(full);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                ASSERT_EQ(incremental.pixel(x, y), full.pixel(x, y)) << "round " << round << " at " << x << "," << y;
                const bool dirty = std::any_of(region.begin(), region.end(), [&](const Rect& r) {
                    return x >= std::lround(r.x * scale) && x < std::lround(r.right() * scale)
                           && y >= std::lround(r.y * scale) && y < std::lround(r.bottom() * scale);
                });
                if (!dirty) {
                    ASSERT_EQ(incremental.pixel(x, y), before.pixel(x, y)) << "outside the region";
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, RepaintScale, ::testing::Values(1.0f, 1.5f, 2.0f));

} // namespace
} // namespace VQ::VWL
