/*
 * Unit tests for the window geometry rules, checked with plain values and no window. They cover
 * keeping a window corner on some monitor's work area, ordering monitors and computing their
 * united bounds, turning size-limit answers into track limits, converting between scales, and
 * planning the copy of a picture into a paint rectangle. Each test calls one free function with
 * hand-built monitors, sizes or rectangles and compares the result with exact numbers.
 */
#include "VQ/UIA/Window/DeviceContext.h"
#include "VQ/UIA/Window/Monitors.h"
#include "VQ/UIA/Window/SizeLimits.h"
#include "VQ/UIA/Window/WindowScale.h"

#include <gtest/gtest.h>

namespace VQ::UIA {
namespace {

// Builds a monitor from its full bounds and its work area.
tMonitor monitor(tRect bounds, tRect work) { return {bounds, work}; }

TEST(KeepOnScreen, KeepsTwoHundredFiftyPixelsAndTheTopEdgeOnSomeWorkArea)
{
    // The work area ends at 728, so the vertical rules use it. The top edge may not go above 0,
    // and at most 728 - 50 = 678 is allowed. Horizontally, 300 - 250 = 50 may hang off the left,
    // giving -50, and 1024 - 250 = 774 is the rightmost corner.
    const std::vector<tMonitor> one{monitor({0, 0, 1024, 768}, {0, 0, 1024, 728})};
    const struct {
        tPoint corner;
        int width;
        tPoint expected;
    } cases[] = {
        {{-200, 100}, 300, {-50, 100}},  // 250 of 300 stay visible
        {{-10, 100}, 300, {-10, 100}},   // enough is visible already
        {{900, 100}, 300, {774, 100}},   // off the right edge: 250 stay
        {{100, -40}, 300, {100, 0}},     // the title must not be above the top
        {{100, 700}, 300, {100, 678}},   // 50 below the top edge stay
        {{-5000, 5000}, 300, {-50, 678}},
    };
    // The last case is corrected on both axes at once, to -50 and 678.
    for (const auto& c : cases)
        EXPECT_EQ(keepOnScreen(c.corner, c.width, one), c.expected) << c.corner.x << "," << c.corner.y;
}

TEST(KeepOnScreen, StaysWhenAnyMonitorHoldsItAndOtherwiseMovesToTheNearest)
{
    const std::vector<tMonitor> two{monitor({0, 0, 1000, 800}, {0, 0, 1000, 800}),
                                    monitor({1000, 0, 2000, 800}, {1000, 0, 2000, 800})};
    // The corner already lies on the right monitor, so it stays.
    EXPECT_EQ(keepOnScreen({1500, 100}, 300, two), (tPoint{1500, 100}));
    // The nearest monitor is the right one: 2000 - 250 = 1750.
    EXPECT_EQ(keepOnScreen({2100, 100}, 300, two), (tPoint{1750, 100}));
    EXPECT_EQ(keepOnScreen({-400, 100}, 300, two), (tPoint{-50, 100}));
    // With no monitors the corner comes back unchanged.
    EXPECT_EQ(keepOnScreen({-400, 100}, 300, {}), (tPoint{-400, 100}));
}

TEST(MonitorList, SortedByLeftEdgeOrByTopWhenStacked)
{
    const tMonitor left = monitor({-1280, 0, 0, 1024}, {-1280, 0, 0, 1000});
    const tMonitor primary = monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    // Passed out of order. The one with the smaller left edge comes first, and united is the box
    // around both.
    auto sideBySide = arrangeMonitors({primary, left});
    ASSERT_EQ(sideBySide.monitors.size(), 2u);
    EXPECT_EQ(sideBySide.monitors[0], left);
    EXPECT_EQ(sideBySide.united, (tRect{-1280, 0, 1920, 1080}));

    const tMonitor below = monitor({0, 1080, 1920, 2160}, {0, 1080, 1920, 2160});
    const tMonitor above = monitor({200, -900, 1800, 0}, {200, -900, 1800, 0});
    // Sorting by left edge alone would put the monitor above last, since its left is 200. Because
    // they are stacked, the top edge orders them instead.
    auto stacked = arrangeMonitors({below, primary, above});
    EXPECT_EQ(stacked.monitors, (std::vector<tMonitor>{above, primary, below}));
    EXPECT_EQ(stacked.united, (tRect{0, -900, 1920, 2160}));
}

TEST(SizeLimits, FixedSizeOverridesAndAnswersAreCappedOrOnlyRaiseTheMinimum)
{
    const tTrackLimits defaults{{100, 50}, {kMaxTrackSize, kMaxTrackSize}};
    tSizeLimits ignored{tSizeLimits::kMinimum | tSizeLimits::kMaximum, 1, 1, 2, 2};
    // A fixed size sets both limits to itself, and the answer's limits are ignored.
    EXPECT_EQ(computeTrackLimits(tSize{627, 335}, 1.0f, ignored, {}, defaults),
              (tTrackLimits{{627, 335}, {627, 335}}));
    // The fixed size is scaled: 100 at 1.5 gives 150.
    EXPECT_EQ(computeTrackLimits(tSize{100, 100}, 1.5f, {}, {}, defaults), (tTrackLimits{{150, 150}, {150, 150}}));

    tSizeLimits answer{tSizeLimits::kMinimum | tSizeLimits::kMaximum, 80, 300, 20000, 900};
    // The fourth argument is added to the answer. Minimum width 80 + 10 = 90 is below the default
    // 100, so it stays 100, while 300 + 30 = 330 raises the height. Maximum width 20000 + 10 is
    // capped to 16000, and the height is 900 + 30 = 930.
    EXPECT_EQ(computeTrackLimits(std::nullopt, 1.0f, answer, {10, 30}, defaults),
              (tTrackLimits{{100, 330}, {16000, 930}}));
    tSizeLimits none{};
    // With no flags set, the defaults come back unchanged.
    EXPECT_EQ(computeTrackLimits(std::nullopt, 1.0f, none, {}, defaults), defaults);
}

TEST(WindowScales, PictureScaleIsTheExactScaleRoundedUpOnlyWhenScalingWithDpi)
{
    EXPECT_FLOAT_EQ(exactScaleFor(true, 120), 1.25f);
    EXPECT_FLOAT_EQ(exactScaleFor(false, 120), 1.0f);
    // Scales above 1 are rounded up to 2 for the picture when scaling with dpi, so 1.25 and 1.5
    // both draw at 2. Without dpi scaling the picture stays at 1.
    EXPECT_FLOAT_EQ(pictureScaleFor(true, 1.25f), 2.0f);
    EXPECT_FLOAT_EQ(pictureScaleFor(true, 1.5f), 2.0f);
    EXPECT_FLOAT_EQ(pictureScaleFor(true, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(pictureScaleFor(false, 1.25f), 1.0f);
    EXPECT_FLOAT_EQ(scaleChangeFor(true, 144), 2.0f);
    EXPECT_FLOAT_EQ(scaleChangeFor(false, 144), 1.0f);
    // Rounded to nearest: 251 / 1.25 = 200.8 gives 201, and 201 * 1.25 = 251.25 gives 251.
    EXPECT_EQ(toLogical(251, 1.25f), 201);
    EXPECT_EQ(toPhysical(201, 1.25f), 251);
}

TEST(BlitPlan, CopiesThePaintRectangleOneToOneOrStretchesFromTheMatchingSource)
{
    // At scale 1 on both sides, source and destination are the paint rectangle itself and nothing
    // is stretched.
    EXPECT_EQ(planBlit(627, 335, 1, 1, {10, 20, 110, 70}), (tBlitPlan{{10, 20, 110, 70}, {10, 20, 110, 70}, false}));
    // An empty right or bottom edge stands for the device size; the copy is clipped to the picture.
    EXPECT_EQ(planBlit(627, 335, 1, 1, {600, 300, 0, 0}), (tBlitPlan{{600, 300, 627, 335}, {600, 300, 627, 335}, false}));
    // A paint rectangle larger than the 100 x 50 picture is clipped to it on both sides.
    EXPECT_EQ(planBlit(100, 50, 1, 1, {0, 0, 200, 200}), (tBlitPlan{{0, 0, 100, 50}, {0, 0, 100, 50}, false}));
    // A picture drawn at scale 2 shown at 1.25: 200 x 100 physical, 100 x 50 logical, 125 x 63 device.
    EXPECT_EQ(planBlit(200, 100, 2, 1.25f, {0, 0, 0, 0}), (tBlitPlan{{0, 0, 200, 100}, {0, 0, 125, 63}, true}));
}

} // namespace
} // namespace VQ::UIA
