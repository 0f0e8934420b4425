/*
 * Tests painting of a standalone window on the dummy video driver. The window copies its picture
 * into each paint, and the tests read back the window surface to see which pixels changed. The
 * fixture creates and shows a fixed 120 x 80 window before each test and destroys it after. Tests
 * set the picture, mark areas dirty and call updateNow, after which the paint has already
 * happened. A separate test checks InvalidArea, which holds the dirty rectangles until a paint
 * pass takes them.
 */
#include "app/UiaTestSupport.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Window/DeviceContext.h"
#include "VQ/UIA/Window/InvalidArea.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowImpl.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace VQ::UIA {
namespace {

// Paints whatever picture it holds and remembers the rectangles it was asked for.
class PictureWindow final : public StandaloneWindow {
public:
    // Paint is handled fully here and never passed to the base. Every other code is passed on,
    // with kAboutToShow counted first.
    bool handleEvent(int code, void* data) override
    {
        if (code == EventCode::kPaint) {
            auto* context = static_cast<DeviceContext*>(data);
            painted.push_back(context->paintRect());
            context->drawPicture(picture);
            return true;
        }
        if (code == EventCode::kAboutToShow)
            ++aboutToShow;
        return StandaloneWindow::handleEvent(code, data);
    }
    // Set by the test before updateNow; each paint copies it whole.
    PixelBuffer picture;
    // One entry per paint pass, so its size counts passes.
    std::vector<tRect> painted;
    int aboutToShow = 0;
};

class PaintTest : public Test::DummyVideoTest {
protected:
    void SetUp() override
    {
        DummyVideoTest::SetUp();
        installApplication();
        WindowCreateParams params;
        params.flags = CreateFlag::kSize | CreateFlag::kClientSize | CreateFlag::kTitle;
        params.options = CreateOption::kFixedSize;
        params.rect = {0, 0, 120, 80};
        params.title = "paint";
        // A failed create ends the test here, before the body runs.
        ASSERT_TRUE(window.create(params));
        window.show(true);
    }

    void TearDown() override
    {
        window.destroy();
        DummyVideoTest::TearDown();
    }

    std::uint32_t shownPixel(int x, int y)
    {
        // Reads what SDL shows, not the picture: the native id leads to the SDL window and its
        // surface.
        SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(window.impl()->nativeId()));
        std::uint32_t pixel = 0;
        // Conversion gives one 32-bit ARGB value per pixel whatever the surface format. pitch is
        // in bytes, so pitch / 4 is pixels per row.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        pixel = static_cast<std::uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x];
        SDL_FreeSurface(argb);
        // Alpha is masked off, so checks compare colour only.
        return pixel & 0xFFFFFF;
    }

    PictureWindow window;
};

TEST_F(PaintTest, ShowingPaintsEverythingAndAPartialRequestCopiesAndPresentsOnlyItsRectangles)
{
    // Showing the window in SetUp already counted once.
    EXPECT_EQ(window.aboutToShow, 1);
    window.picture = PixelBuffer(120, 80, 0xFF102030);
    // The first paint covers the whole client area.
    window.updateNow();
    ASSERT_EQ(window.painted.size(), 1u);
    EXPECT_EQ(window.painted[0], (tRect{0, 0, 120, 80}));
    EXPECT_EQ(shownPixel(0, 0), 0x102030u);

    // Alpha is not blended: a transparent picture shows its colour as it is.
    window.picture = PixelBuffer(120, 80, 0x00C0FFEE);
    // The paint rectangle handed to the window is the bounding box of both, {10,20,60,40}, but
    // only the two rectangles are copied.
    window.invalidateRegion({{10, 20, 30, 25}, {50, 20, 60, 40}});
    window.updateNow();
    ASSERT_EQ(window.painted.size(), 2u);
    EXPECT_EQ(window.painted[1], (tRect{10, 20, 60, 40}));
    EXPECT_EQ(shownPixel(10, 20), 0xC0FFEEu);
    // Right and bottom edges are exclusive: 59,39 is inside, while column 60 and row 40 are
    // outside.
    EXPECT_EQ(shownPixel(59, 39), 0xC0FFEEu);
    EXPECT_EQ(shownPixel(9, 20), 0x102030u);
    EXPECT_EQ(shownPixel(60, 20), 0x102030u);
    EXPECT_EQ(shownPixel(10, 40), 0x102030u);
    // Between the two rectangles nothing is copied, and only the two are presented.
    EXPECT_EQ(shownPixel(35, 22), 0x102030u);
    EXPECT_EQ(window.impl()->lastPresented(), (std::vector<tRect>{{10, 20, 30, 25}, {50, 20, 60, 40}}));

    window.updateNow(); // nothing dirty: no paint
    EXPECT_EQ(window.painted.size(), 2u);
    window.show(false);
    window.show(true);
    // Hiding and showing again does not ask a second time.
    EXPECT_EQ(window.aboutToShow, 1); // only before the first showing
}

TEST(InvalidArea, KeepsSeparateRectanglesDropsContainedOnesAndMergesPastTheCap)
{
    InvalidArea area;
    area.add({0, 0, 10, 10});
    area.add({2, 2, 5, 5});   // inside: nothing new
    area.add({4, 4, 4, 9});   // empty
    area.add({20, 0, 30, 10});
    // Separate rectangles are kept in the order they were added.
    EXPECT_EQ(area.rects(), (std::vector<tRect>{{0, 0, 10, 10}, {20, 0, 30, 10}}));
    area.add({-5, -5, 12, 12}); // covers the first
    // A rectangle covering a held one replaces it and is appended at the end.
    EXPECT_EQ(area.rects(), (std::vector<tRect>{{20, 0, 30, 10}, {-5, -5, 12, 12}}));
    EXPECT_EQ(area.bounds(), (tRect{-5, -5, 30, 12}));
    // Two held, one more than the cap in all: one box around everything.
    const int more = int(InvalidArea::kMaxRects) - 1;
    for (int i = 0; i < more; ++i)
        area.add({100 + 3 * i, 50, 101 + 3 * i, 51});
    // The merged box ends at the last small rectangle, the one with i = more - 1.
    EXPECT_EQ(area.rects(), (std::vector<tRect>{{-5, -5, 101 + 3 * (more - 1), 51}}));
    // take hands out the rectangles and leaves the area empty.
    EXPECT_EQ(area.take().size(), 1u);
    EXPECT_TRUE(area.empty());
}

TEST_F(PaintTest, InvalidationOutsideTheClientAreaPaintsNothing)
{
    window.updateNow();
    const auto before = window.painted.size();
    // The rectangle lies entirely outside the 120 x 80 client area, so nothing is left to paint.
    window.invalidateRect({200, 200, 300, 300});
    window.updateNow();
    EXPECT_EQ(window.painted.size(), before);
}

TEST_F(PaintTest, PictureSmallerThanTheWindowLeavesTheRestAlone)
{
    window.picture = PixelBuffer(120, 80, 0xFF0000FF);
    window.updateNow();
    // A 40 x 30 picture on a 120 x 80 window copies only its own pixels, and the rest keeps the
    // earlier blue.
    window.picture = PixelBuffer(40, 30, 0xFFFF0000);
    window.invalidate();
    window.updateNow();
    EXPECT_EQ(shownPixel(39, 29), 0xFF0000u);
    // Column 40 is just outside the picture.
    EXPECT_EQ(shownPixel(40, 29), 0x0000FFu);
    EXPECT_EQ(shownPixel(119, 79), 0x0000FFu);
}

TEST_F(PaintTest, FixedSizeWindowReportsItsClientSizeAndIgnoresSizeQueries)
{
    EXPECT_EQ(window.clientSize(), (tSize{120, 80}));
    // Both the window and its implementation report the 120 x 80 from creation, and the scales
    // stay 1 on the dummy driver.
    EXPECT_EQ(window.impl()->fixedSize(), (tSize{120, 80}));
    EXPECT_FLOAT_EQ(window.pictureScale(), 1.0f);
    EXPECT_FLOAT_EQ(window.impl()->exactScale(), 1.0f);
}

} // namespace
} // namespace VQ::UIA
