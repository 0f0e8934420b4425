// Bar stacking, the flexible child, breadth, clipping, the dirty region and
// the pass cap, against rectangles worked out by hand.
#include "FixturePictures.h"
#include "WidgetTestSupport.h"


#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleErrorListeners.h"

#include <gtest/gtest.h>

#include <sstream>

namespace VQ::VWL {
namespace {

// One layout case: a stylesheet, a tree in the same text format vwl-view reads, and the expected
// dump.
struct tLayoutCase {
    const char* name;
    const char* stylesheet;
    const char* tree;
    // PATH X Y W H VX VY VW VH per widget, tree order.
    const char* expected;
};

// Pictures come from the fixtures, through the resource manager.
class LayoutGolden : public WidgetTest::PictureLibraryTest, public ::testing::WithParamInterface<tLayoutCase> {};

TEST_P(LayoutGolden, Rectangles)
{
    const tLayoutCase& c = GetParam();
    Pane pane;
    pane.setStyleSet(WidgetTest::styleSetFrom(c.stylesheet));
    WidgetPtr root = WidgetTest::treeInPane(pane, c.tree);
    // treeInPane gives a null root when the tree text cannot be built, so the dump is skipped.
    ASSERT_TRUE(root);
    pane.update();
    std::ostringstream out;
    View::dumpLayout(*root, out);
    EXPECT_EQ(out.str(), c.expected);
}

// Worked examples. TopToBottom: A sits at 5 + 3 = 8 across and 5 + 2 = 7 down, 100 - 10 - 3 = 87
// wide; B sits at 7 + 30 + 1 + 4 = 42 and is 100 - 10 - 7 = 83 wide. RightToLeft: A's right edge
// is 300 - 10 - 2, so A starts at 248; B ends 6 before A and starts at 182, because its left outer
// margin is on the far side. BottomToTop: A's bottom is 200 - 10 - 3, so A starts at 157; B's
// bottom is 157 - 5, so B starts at 132. Hidden: C starts at 50 + 10 = 60; P's visible width is
// 300 - 290 = 10.
INSTANTIATE_TEST_SUITE_P(Table, LayoutGolden, ::testing::Values(
    // 609 - 19 - 18 - (100 + 18) - (200 + 18) = 236 for the flexible child.
    tLayoutCase{"FlexibleChild",
        "Bar#R { width: 609; height: 60; margin-left: 19; margin-right: 18; spacing: 18; }"
        "Bar#A { width: 100; } Bar#B { width: 200; }",
        "Bar R dir=1 flex=2\n  Bar A\n  Bar B\n  Bar C\n",
        "R 0 0 609 60 0 0 609 60\n"
        "R/A 19 0 100 60 19 0 100 60\n"
        "R/B 137 0 200 60 137 0 200 60\n"
        "R/C 355 0 236 60 355 0 236 60\n"},
    tLayoutCase{"TopToBottomWithOuterMargins",
        "Bar#R { width: 100; height: 200; margin: 5; spacing: 4; }"
        "Bar#A { height: 30; outer-margin-left: 3; outer-margin-top: 2; outer-margin-bottom: 1; }"
        "Bar#B { height: 20; outer-margin-right: 7; }",
        "Bar R dir=16\n  Bar A\n  Bar B\n",
        "R 0 0 100 200 0 0 100 200\n"
        "R/A 8 7 87 30 8 7 87 30\n"
        "R/B 5 42 83 20 5 42 83 20\n"},
    tLayoutCase{"RightToLeftWithOuterMargins",
        "Bar#R { width: 300; height: 50; margin-right: 10; margin-top: 5; margin-bottom: 5; spacing: 6; }"
        "Bar#A { width: 40; outer-margin-right: 2; outer-margin-top: 3; }"
        "Bar#B { width: 60; outer-margin-left: 4; }",
        "Bar R dir=4096\n  Bar A\n  Bar B\n",
        "R 0 0 300 50 0 0 300 50\n"
        "R/A 248 8 40 37 248 8 40 37\n"
        "R/B 182 5 60 40 182 5 60 40\n"},
    tLayoutCase{"BottomToTopWithOuterMargins",
        "Bar#R { width: 80; height: 200; margin-bottom: 10; margin-left: 4; spacing: 5; }"
        "Bar#A { height: 30; outer-margin-bottom: 3; }"
        "Bar#B { height: 20; outer-margin-top: 2; outer-margin-left: 6; }",
        "Bar R dir=256\n  Bar A\n  Bar B\n",
        "R 0 0 80 200 0 0 80 200\n"
        "R/A 4 157 76 30 4 157 76 30\n"
        "R/B 10 132 70 20 10 132 70 20\n"},
    // Hidden and placed children take neither space nor spacing; the placed
    // one is clipped by the bar's content box.
    tLayoutCase{"HiddenAndPlacedChildren",
        "Bar#R { width: 300; height: 40; spacing: 10; }"
        "Bar#A { width: 50; } Bar#B { width: 70; } Bar#P { x: 290; y: 5; width: 20; height: 10; }",
        "Bar R dir=1 flex=3\n  Bar A\n  Bar B hidden\n  Bar P\n  Bar C\n",
        "R 0 0 300 40 0 0 300 40\n"
        "R/A 0 0 50 40 0 0 50 40\n"
        "R/B 0 0 18 18 0 0 0 0\n"
        "R/P 290 5 20 10 290 5 10 10\n"
        "R/C 60 0 240 40 60 0 240 40\n"},
    // The breadth function: the tallest child plus its outer margins, plus
    // the bar's own margins across (max(30 + 4, 50) + 2 + 3 = 55).
    tLayoutCase{"BreadthFunction",
        "Bar#R { width: 300; height: 200; }"
        "Bar#H { margin-top: 2; margin-bottom: 3; }"
        "Bar#A { width: 10; height: 30; outer-margin-top: 4; } Bar#B { width: 20; height: 50; }",
        "Bar R dir=16\n  Bar H dir=1 breadth\n    Bar A\n    Bar B\n",
        "R 0 0 300 200 0 0 300 200\n"
        "R/H 0 0 300 55 0 0 300 55\n"
        "R/H/A 0 6 10 30 0 6 10 30\n"
        "R/H/B 10 2 20 50 10 2 20 50\n"},
    // A fixed height survives the bar's breadth; margins clip the children.
    tLayoutCase{"FixedHeightAndClipping",
        "Bar#R { width: 100; height: 60; margin: 10; }"
        "Bar#A { width: 50; height: 20; } Bar#B { width: 60; min-height: 0; }",
        "Bar R dir=1\n  Bar A\n  Bar B\n",
        "R 0 0 100 60 0 0 100 60\n"
        "R/A 10 10 50 20 10 10 50 20\n"
        "R/B 60 10 60 40 60 10 30 40\n"},
    // "%" has no layout meaning: ignored, not read as pixels.
    // A picture fixes what it does not stretch (frame 12 x 10, plus margins
    // unless they are included), whatever the bar assigns across: P 16 x 14;
    // S stretches across, keeps 10 high and takes its "width"; T stretches
    // along the height (the bar's 50), keeps 12 wide with its margins inside.
    tLayoutCase{"PictureSizesInABar",
        "Bar#R { width: 200; height: 50; spacing: 4; }"
        "Label#P { image: url(\"frames.png\"); animations: 3; margin: 2; }"
        "Label#S { image: url(\"frames.png\"); animations: 3; fixed-left: 3; fixed-right: 3; width: 40; }"
        "Label#T { image: url(\"frames.png\"); animations: 3; fixed-top: 2; margin: 5; picture-includes-margin: true; }",
        "Bar R dir=1\n  Label P\n  Label S\n  Label T\n",
        "R 0 0 200 50 0 0 200 50\n"
        "R/P 0 0 16 14 0 0 16 14\n"
        "R/S 20 0 40 10 20 0 40 10\n"
        "R/T 64 0 12 50 64 0 12 50\n"},
    tLayoutCase{"PercentIgnored",
        "Bar#R { width: 100; height: 60; spacing: 50%; margin: 25%; }"
        "Bar#A { width: 50%; x: 10%; } Bar#B { width: 30; }",
        "Bar R dir=1\n  Bar A\n  Bar B\n",
        "R 0 0 100 60 0 0 100 60\n"
        "R/A 0 0 18 60 0 0 18 60\n"
        "R/B 18 0 30 60 18 0 30 60\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The delegate widens the child after every pass, so the layout never settles; update runs
// kMaxUpdatePasses passes, returns that count and still leaves needsLayout false.
TEST(LayoutPasses, StopAfterFiveWhenSizesKeepChanging)
{
    Pane pane;
    pane.setStyleSet(WidgetTest::styleSetFrom("Bar { min-width: 0; }"));
    auto root = Bar::create();
    auto restless = Bar::create();
    root->addChild(restless, "restless");
    restless->setAfterLayoutDelegate([](Widget& w) { w.setWidth(w.width() + 1); });
    pane.setRoot(root, "root");
    EXPECT_EQ(pane.update(), Pane::kMaxUpdatePasses);
    EXPECT_FALSE(pane.needsLayout());
    // The next change starts a new run.
    restless->requestLayout();
    EXPECT_EQ(pane.update(), Pane::kMaxUpdatePasses);
}

// Children are sorted by ascending z index, and equal indices keep the order they were added in.
// The z values 2 0 1 0 2 0 at positions 0 to 5 give the zeros 1 3 5, then the one at 2, then the
// twos 0 4.
TEST(LayoutPasses, ZOrderIsStableForEqualIndices)
{
    auto bar = Bar::create();
    std::vector<WidgetPtr> kids;
    for (int z : {2, 0, 1, 0, 2, 0}) {
        kids.push_back(Bar::create());
        kids.back()->setZIndex(z);
        bar->addChild(kids.back(), "k");
    }
    const auto& sorted = bar->zSortedChildren();
    const std::vector<Widget*> expected{kids[1].get(), kids[3].get(), kids[5].get(),
                                        kids[2].get(), kids[0].get(), kids[4].get()};
    EXPECT_EQ(sorted, expected);
}

// One warning case: breadth installs standardBreadth, lengthComputed makes the bar compute its own
// length, flexible makes child 0 the flexible one, and message is the exact expected text.
struct tWarningCase {
    const char* stylesheet;
    bool breadth, lengthComputed, flexible;
    const char* message;
};

class LayoutWarning : public ::testing::TestWithParam<tWarningCase> {};

TEST_P(LayoutWarning, Verbatim)
{
    const tWarningCase& c = GetParam();
    std::vector<std::string> messages;
    // The listener collects every style error raised while it is in scope, including those raised
    // during update.
    ScopedStyleErrorListener listener([&](const std::string& text) { messages.push_back(text); });
    Pane pane;
    pane.setStyleSet(WidgetTest::styleSetFrom(c.stylesheet));
    auto bar = Bar::create();
    bar->setDirection(Bar::DirectionLeftToRight, "");
    if (c.breadth)
        bar->setBreadthFunction(&Bar::standardBreadth);
    bar->setLengthComputed(c.lengthComputed);
    if (c.flexible)
        bar->setFlexibleIndex(0);
    // The root's id "Strip" makes the Bar#Strip rules apply and is the name the messages use.
    pane.setRoot(bar, "Strip");
    pane.update();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], c.message);
}

INSTANTIATE_TEST_SUITE_P(Table, LayoutWarning, ::testing::Values(
    tWarningCase{"Bar { spacing: 2; }\nBar#Strip { height: 40; }", true, false, false,
        "Layout contradiction - height of Bar Strip is given at line (StyleParser2::processString):2 of the "
        "stylesheet but also computed automatically by styleBreadthXXX!!!"},
    tWarningCase{"Bar { spacing: 2; }", false, true, true,
        " Layout contradiction - Bar Strip has a flexible element, but is also computed automatically by "
        "styleLengthXXX!!!"},
    tWarningCase{"Bar { spacing: 2; }\nBar#Strip {\n  width: 40;\n}", false, true, false,
        "Layout contradiction - width of Bar Strip is given at line (StyleParser2::processString):2 of the "
        "stylesheet but also computed automatically by styleLengthXXX!!!"}));

// Every pair is compared, so an empty list or a single rectangle counts as disjoint.
bool disjoint(const std::vector<Rect>& rects)
{
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j]))
                return false;
    return true;
}

// Each product is taken in 64 bits, so a huge rectangle does not overflow. For disjoint rectangles
// the sum equals the area of their union.
std::int64_t area(const std::vector<Rect>& rects)
{
    std::int64_t sum = 0;
    for (const Rect& r : rects)
        sum += std::int64_t(r.width) * r.height;
    return sum;
}

TEST(DirtyRegion, StaysDisjointAndCoversTheUnion)
{
    // A rectangle with a negative width adds nothing. After the huge rectangle only disjointness
    // is checked, not the area.
    DirtyRegion region;
    region.add({0, 0, 10, 10});
    region.add({5, 5, 10, 10});   // overlaps a corner
    region.add({2, 2, 3, 3});     // inside
    region.add({-4, 3, 30, 2});   // crosses both
    region.add({0, 0, -5, 5});    // negative extent: nothing
    EXPECT_TRUE(disjoint(region.rects()));
    // The squares' union is 175; the strip adds x -4..0 and 10..26 on its two rows.
    EXPECT_EQ(area(region.rects()), 175 + 2 * (4 + 16));
    // Huge rectangles do not overflow.
    region.add({INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX});
    EXPECT_TRUE(disjoint(region.rects()));
}

// A's min-width gives it 30 and B follows at 30 to 70; both are 100 high, the root's full height.
TEST(DirtyRegion, ResizeHideShowAndRemoveMarkOldAndNewPlaces)
{
    Pane pane;
    pane.setStyleSet(WidgetTest::styleSetFrom("Bar#R { width: 200; height: 100; } Bar#A { min-width: 30; }"
                                              "Bar#B { width: 40; }"));
    WidgetPtr root = WidgetTest::treeInPane(pane, "Bar R dir=1\n  Bar A\n  Bar B\n");
    pane.update();
    // The region left by the first layout is taken and discarded, so each later check sees only
    // its own change.
    pane.takeDirtyRegion();
    Widget& a = *root->children()[0];
    Widget& b = *root->children()[1];

    a.setWidth(50);
    pane.update();
    // B moved from x 30 to x 50: its old and new places, and A's new width.
    auto rects = pane.takeDirtyRegion();
    EXPECT_TRUE(disjoint(rects));
    // A is now 0 to 50 and B is 50 to 90; together with B's old 30 to 70 they cover 0 to 90 across
    // 100 rows.
    EXPECT_EQ(area(rects), 90 * 100);

    b.setVisible(false);
    pane.update();
    rects = pane.takeDirtyRegion();
    EXPECT_EQ(area(rects), 40 * 100) << "hidden: its last place";
    b.setVisible(true);
    pane.update();
    rects = pane.takeDirtyRegion();
    EXPECT_EQ(area(rects), 40 * 100) << "shown again unmoved";

    root->removeChild(&b);
    // No update is run: removing a child marks its last place in the region at once.
    rects = pane.takeDirtyRegion();
    EXPECT_EQ(area(rects), 40 * 100);
}

// The updater's window: its tree, its stylesheet and pictures of the sizes
// the stylesheet is written for. "~" stands for "FirmwareUpdater" in ids.
// Worked out by hand: the title panel (its picture 609 x 38, outer margins
// 9) stacks first, the body panel (609 x 270) below it at 9 + 38 + 9 = 56;
// the body's content starts at (9 + 19, 56 + 19) = (28, 75) and stacks the
// firmware panel (92 high), the info panel at 75 + 92 + 18 = 185 and the
// button panel at 185 + 71 + 18 + 6 = 280. The rows follow the revisions
// bar's margin 10 at 18 + 9 apart; the device picture fixes 92 x 72 against
// its "width: 95"; the buttons stack from the right: 28 + 571 - 105 = 494,
// then 494 - 7 - 105 = 382. Hidden widgets (wheel, overlay) are never laid
// out and show nothing.
constexpr const char* kUpdaterTree = R"(Bar ~MainWidget dir=16 class=~MainWidget
  Bar ~TitlePanel dir=4096 class=~TitlePanel
    Label ~TitlePanelHeadline text="Mixora Q4 Duo Firmware Updater"
    Button ~TitlePanelAbout class=~TitlePanelAbout text=About
  Bar ~BodyPanel dir=16 class=~BodyPanel
    Bar ~FirmwarePanel dir=16 class=~FirmwarePanel
      Bar ~FirmwarePanelBody dir=1 class=~FirmwarePanelBody
        Bar ~FirmwarePanelRevisions dir=16 class=~FirmwarePanelRevisions
          Bar ~FirmwarePanelRevisionsRow dir=1 breadth
            Label Value class=~NewestFirmwareRevisionValue
            Label Label class=~NewestFirmwareRevisionLabel text="Updater Firmware"
          Bar ~FirmwarePanelRevisionsRow dir=1 breadth
            Label Value class=~InstalledFirmwareRevisionValue
            Label Label class=~InstalledFirmwareRevisionLabel text="Installed Firmware"
          Bar ~FirmwarePanelRevisionsRow dir=1 breadth
            Label Value class=~SerialNumberValue
            Label Label class=~SerialNumberLabel text="Serial Number"
        Bar ~FirmwarePanelDeviceImage dir=16 class=~FirmwarePanelDeviceImage attr.product=Q4DUO
          Label ~FirmwarePanelDeviceImageOverlay
    Bar ~InfoPanel dir=1 class=Panel attr.background=ok
      Label ~InfoPanelIcon
      Bar ~SpinningProgressWheel dir=1 class=Panel hidden attr.step=S0
      Bar ~InfoPanelLabelBar dir=1
        MultilineLabel ~InfoPanelLabel text="Searching for the device."
    Bar ~ButtonPanel dir=4096 class=Panel
      Button ~ButtonAction text=?ACTION?
      Button ~ButtonQuit text=QUIT
  Button ~Overlay hidden
    Bar ~OverlayPanel dir=16 class=Panel disabled
      Label ~AboutTitle disabled text="Mixora Q4 Duo Firmware Updater"
)";

// The expected dump uses the same line format as the other cases. The revision rows sit at 75 + 10
// = 85 and then 27 apart (112, 139), each 421 - 2 * 10 = 401 wide. The device image starts at 28 +
// 421 = 449, after the revisions bar.
constexpr const char* kUpdaterLayout = R"(~MainWidget 0 0 628 336 0 0 628 336
~MainWidget/~TitlePanel 9 9 609 38 9 9 609 38
~MainWidget/~TitlePanel/~TitlePanelHeadline 9 9 609 38 9 9 609 38
~MainWidget/~TitlePanel/~TitlePanelAbout 579 18 29 21 579 18 29 21
~MainWidget/~BodyPanel 9 56 609 270 9 56 609 270
~MainWidget/~BodyPanel/~FirmwarePanel 28 75 571 92 28 75 571 92
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody 28 75 571 92 28 75 571 92
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelRevisions 28 75 421 92 28 75 421 92
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelRevisions/~FirmwarePanelRevisionsRow 38 85 401 18 38 85 401 18
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelRevisions/~FirmwarePanelRevisionsRow/Value 38 85 100 18 38 85 100 18
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelRevisions/~FirmwarePanelRevisionsRow/Label 147 85 128 18 147 85 128 18
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelRevisions/~FirmwarePanelRevisionsRow 38 112 401 18 38 112 401 18
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelRevisions/~FirmwarePanelRevisionsRow/Value 38 112 100 18 38 112 100 18
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelRevisions/~FirmwarePanelRevisionsRow/Label 147 112 128 18 147 112 128 18
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelRevisions/~FirmwarePanelRevisionsRow 38 139 401 18 38 139 401 18
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelRevisions/~FirmwarePanelRevisionsRow/Value 38 139 200 18 38 139 200 18
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelRevisions/~FirmwarePanelRevisionsRow/Label 247 139 128 18 247 139 128 18
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelDeviceImage 449 85 92 72 449 85 92 72
~MainWidget/~BodyPanel/~FirmwarePanel/~FirmwarePanelBody/~FirmwarePanelDeviceImage/~FirmwarePanelDeviceImageOverlay 449 85 92 72 449 85 92 72
~MainWidget/~BodyPanel/~InfoPanel 28 185 570 71 28 185 570 71
~MainWidget/~BodyPanel/~InfoPanel/~InfoPanelIcon 40 208 23 23 40 208 23 23
~MainWidget/~BodyPanel/~InfoPanel/~SpinningProgressWheel 0 0 18 18 0 0 0 0
~MainWidget/~BodyPanel/~InfoPanel/~InfoPanelLabelBar 73 185 525 71 73 185 525 71
~MainWidget/~BodyPanel/~InfoPanel/~InfoPanelLabelBar/~InfoPanelLabel 73 185 520 71 73 185 520 71
~MainWidget/~BodyPanel/~ButtonPanel 28 280 571 33 28 280 571 33
~MainWidget/~BodyPanel/~ButtonPanel/~ButtonAction 494 280 105 33 494 280 105 33
~MainWidget/~BodyPanel/~ButtonPanel/~ButtonQuit 382 280 105 33 382 280 105 33
~MainWidget/~Overlay 0 0 18 18 0 0 0 0
~MainWidget/~Overlay/~OverlayPanel 0 0 18 18 0 0 0 0
~MainWidget/~Overlay/~OverlayPanel/~AboutTitle 0 0 18 18 0 0 0 0
)";

// The fixture gives the pictures the updater's stylesheet names, through the resource manager.
class UpdaterWindowLayout : public WidgetTest::PictureLibraryTest {};

TEST_F(UpdaterWindowLayout, RectanglesUnderTheUpdatersStylesheet)
{
    std::vector<std::string> messages;
    // The listener is installed before the stylesheet is selected, so messages from both the
    // stylesheet and the layout are collected.
    ScopedStyleErrorListener listener([&](const std::string& text) { messages.push_back(text); });
    ASSERT_TRUE(ManagerContainer::instance()->selectStylesheet("FirmwareUpdaterStyles.txt"));
    // Each search resumes after the text just inserted, so replacing "~" with a longer name never
    // finds its own replacement again. The same helper turns the dump's names back into "~" for
    // the comparison.
    auto spelled = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
        return text;
    };
    Pane pane;
    WidgetPtr root = WidgetTest::treeInPane(pane, spelled(kUpdaterTree, "~", "FirmwareUpdater"));
    ASSERT_TRUE(root);
    pane.update();
    std::ostringstream out;
    View::dumpLayout(*root, out);
    EXPECT_EQ(spelled(out.str(), "FirmwareUpdater", "~"), kUpdaterLayout);
    // Unlike the LayoutWarning cases, the updater's stylesheet has to lay out without a single
    // contradiction.
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

} // namespace
} // namespace VQ::VWL
