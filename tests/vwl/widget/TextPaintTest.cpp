// Labels paint their text inside the content box, moved by the text
// displacement, aligned by the alignment words; multi-line labels stop with
// the last line that fits.
#include "WidgetTestSupport.h"

#include "VQ/GP/TextShortening.h"
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/Font/Font.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Widget/BackgroundDrawingCanvas.h"
#include "VQ/VWL/Widget/MultilineText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VQ::VWL {
namespace {

struct tInk {
    std::int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

// Where the picture differs from the background colour.
tInk inkOf(const UIA::Picture& picture, std::uint32_t background)
{
    tInk ink;
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

class TextPaint : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerEmbeddedResources(); }
    void SetUp() override { initWidgetLibrary(); }
    void TearDown() override { exitWidgetLibrary(); }

    // A 200 x 40 label in a bar filled black; returns where its text landed
    // at the scale (device pixels).
    tInk paintLabel(const std::string& labelRules, float scale, const std::string& text = "Wiggly")
    {
        Pane pane;
        pane.setScale(scale);
        pane.setStyleSet(WidgetTest::styleSetFrom(
            "Bar#R { width: 200; height: 40; background-color: #000000; }"
            "Label { font-size: 15; foreground-color: #ffffff; margin: 4; } Label#L { " + labelRules + " }"));
        WidgetPtr root = WidgetTest::treeInPane(pane, "Bar R dir=1 flex=0\n  Label L\n");
        static_cast<Label&>(*root->children()[0]).setText(text);
        pane.update();
        UIA::Picture picture;
        EXPECT_TRUE(picture.resize(std::int32_t(std::lround(200 * scale)), std::int32_t(std::lround(40 * scale))));
        pane.paint(picture);
        return inkOf(picture, 0xFF000000u);
    }
};

TEST_F(TextPaint, AlignmentPlacesTextInTheContentBoxAtEveryScale)
{
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        auto device = [scale](double v) { return std::int32_t(std::lround(v * scale)); };
        const tInk left = paintLabel("", scale);
        ASSERT_TRUE(left.any());
        EXPECT_GE(left.left, device(4));
        EXPECT_LT(left.left, device(4) + device(3)) << "left aligned";
        EXPECT_LE(left.right, device(100));
        EXPECT_GE(left.top, device(4));
        EXPECT_LE(left.bottom, device(36));
        const tInk right = paintLabel("horizontal-alignment: right;", scale);
        EXPECT_LE(right.right, device(196));
        EXPECT_GT(right.right, device(196) - device(3)) << "right aligned";
        // An unknown word is no alignment at all: right stays right.
        const tInk unknown = paintLabel("horizontal-alignment: right; vertical-alignment: sideways;", scale);
        EXPECT_EQ(unknown.left, right.left);
        EXPECT_EQ(unknown.top, right.top);
        const tInk moved = paintLabel("foreground-relative-left: 10; foreground-relative-top: 5;", scale);
        EXPECT_EQ(moved.left, left.left + device(14) - device(4));
    }
}

TEST_F(TextPaint, ForegroundColourZeroDrawsNothing)
{
    EXPECT_FALSE(paintLabel("foreground-color: no;", 1.0f).any());
    EXPECT_TRUE(paintLabel("", 1.0f).any());
}

TEST_F(TextPaint, TextStaysInsideTheLabelWhateverItsSize)
{
    // Negative margins, 100 kB of text, invalid UTF-8: no ink outside the label.
    const std::string huge(100 * 1024, 'W');
    for (const std::string& text : {huge, std::string("\xff\xfe bad \xc3"), std::string("x")}) {
        const tInk ink = paintLabel("margin: -30; width: 120;", 1.0f, text);
        if (ink.any()) {
            EXPECT_GE(ink.left, 0);
            EXPECT_LE(ink.right, 120);
        }
    }
}

TEST_F(TextPaint, MultilineLabelStopsAtTheLastLineThatFits)
{
    Pane pane;
    pane.setStyleSet(WidgetTest::styleSetFrom(
        "Bar#R { width: 120; height: 200; background-color: #000000; }"
        "MultilineLabel { font-size: 15; foreground-color: #ffffff; height: 60; }"));
    auto root = Bar::create();
    root->setDirection(Bar::DirectionTopToBottom, "");
    auto label = MultilineLabel::create();
    root->addChild(label, "text");
    label->setText("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight");
    pane.setRoot(root, "R");
    pane.update();
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(120, 200));
    pane.paint(picture);
    const tInk ink = inkOf(picture, 0xFF000000u);
    ASSERT_TRUE(ink.any());
    EXPECT_LE(ink.bottom, 60);
    // With room for every line they all show, further down.
    label->setMinimumSize(0, 0);
    label->setMaximumSize(0, 0);
    label->setHeight(190);
    pane.update();
    pane.paint(picture);
    EXPECT_GT(inkOf(picture, 0xFF000000u).bottom, 60);
}

// A tree in a black 200 x 160 bar at the scale; the pane and its picture.
struct tPainted {
    Pane pane;
    WidgetPtr root;
    UIA::Picture picture;
    float scale = 1.0f;

    tPainted(const std::string& rules, const std::string& tree, float s) : scale(s)
    {
        pane.setScale(scale);
        pane.setStyleSet(WidgetTest::styleSetFrom(
            "Bar#R { width: 200; height: 160; background-color: #000000; } "
            "Label, MultilineLabel { font-size: 15; foreground-color: #ffffff; margin: 4; } " + rules));
        root = WidgetTest::treeInPane(pane, tree);
        pane.update();
        EXPECT_TRUE(picture.resize(device(200), device(160)));
        pane.paint(picture);
    }
    std::int32_t device(double v) const { return std::int32_t(std::lround(v * scale)); }
    Widget& child(std::size_t i) const { return *root->children()[i]; }
};

TEST_F(TextPaint, VerticalTextReadsUpwardsAndFollowsTheTurnedAlignment)
{
    const std::string tree = "Bar R\n  Label V vertical text=\"Wiggly words\"\n";
    // Content box 14..86 across, 14..146 along.
    const std::string box = "Label#V { x: 10; y: 10; width: 80; height: 140; ";
    for (float scale : {1.0f, 2.0f}) {
        tPainted plain(box + "}", tree, scale);
        const tInk ink = inkOf(plain.picture, 0xFF000000u);
        ASSERT_TRUE(ink.any()) << scale;
        // Inside the content box, taller than wide: it runs along the height.
        EXPECT_GE(ink.left, plain.device(14));
        EXPECT_LE(ink.right, plain.device(86));
        EXPECT_GE(ink.top, plain.device(14));
        EXPECT_LE(ink.bottom, plain.device(146));
        EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
        // Left (the default) is the text's top: the line (ascent and all)
        // starts at the widget's left, far from its right.
        EXPECT_LT(ink.left, plain.device(14 + 8));
        EXPECT_LT(ink.right, plain.device(86 - 30));
        // Bottom is the text's left: it starts at the widget's bottom.
        const tInk bottom = inkOf(tPainted(box + "vertical-alignment: bottom; }", tree, scale).picture, 0xFF000000u);
        EXPECT_GT(bottom.bottom, plain.device(146) - plain.device(3)) << scale;
        EXPECT_GT(bottom.bottom, ink.bottom);
        // Right is the text's bottom: the ink moves to the widget's right.
        const tInk right = inkOf(tPainted(box + "horizontal-alignment: right; }", tree, scale).picture, 0xFF000000u);
        EXPECT_GT(right.left, plain.device(14 + 30));
        EXPECT_GT(right.right, plain.device(86 - 8));
        EXPECT_LE(right.right, plain.device(86));
    }
}

TEST_F(TextPaint, AHugeVerticalLabelStillShowsTheTextInItsVisiblePart)
{
    // 30000 x 30000: turning the whole label would need a 3.6 GB picture.
    // Top is the text's right, left its top: the text ends at the top-left
    // corner, inside the picture.
    tPainted p("Label#V { x: 10; y: 10; width: 30000; height: 30000; vertical-alignment: top; }",
               "Bar R\n  Label V vertical text=\"Wiggly words\"\n", 1.0f);
    const tInk ink = inkOf(p.picture, 0xFF000000u);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 14);
    EXPECT_LT(ink.left, 14 + 8);
    EXPECT_GE(ink.top, 14);
    EXPECT_LT(ink.top, 14 + 8);
}

TEST_F(TextPaint, VerticalTextRepaintedInPartsEqualsAWholeRepaint)
{
    // Half of the label repainted: the turned text is cut, not shifted.
    tPainted whole("Label#V { x: 10; y: 10; width: 30; height: 140; }",
                   "Bar R\n  Label V vertical text=\"Wiggly words\"\n", 2.0f);
    UIA::Picture part;
    ASSERT_TRUE(part.resize(whole.picture.width(), whole.picture.height()));
    part.fillAll(0xFF000000u);
    BackgroundDrawingCanvas canvas(part, 2.0f);
    whole.pane.paint(canvas, {{0, 0, 200, 70}, {0, 70, 200, 90}}, Pane::PassAll);
    for (std::int32_t y = 0; y < part.height(); ++y)
        for (std::int32_t x = 0; x < part.width(); ++x)
            ASSERT_EQ(part.pixel(x, y), whole.picture.pixel(x, y)) << x << "," << y;
}

TEST_F(TextPaint, AutoSizeAndWrappingMeasureAtThePanesScale)
{
    std::int32_t widthAtOne = 0;
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        tPainted p("Label#A { x: 10; y: 10; } MultilineLabel#M { x: 10; y: 60; width: 90; height: 90; }",
                   "Bar R\n  Label A autosize text=\"Wiggly\"\n"
                   "  MultilineLabel M text=\"alpha beta gamma delta epsilon zeta\"\n",
                   scale);
        Widget& a = p.child(0);
        if (scale == 1.0f)
            widthAtOne = a.width();
        // The same design size at every scale, give or take the rounding of
        // hinted glyphs; never the device size.
        EXPECT_NEAR(a.width(), widthAtOne, 2) << scale;
        // The text fills the auto-sized content box: its ink ends within a
        // glyph's side bearing of the content's right edge.
        UIA::Picture& picture = p.picture;
        tInk ink;
        for (std::int32_t y = p.device(10); y < p.device(10 + a.height()); ++y)
            for (std::int32_t x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != 0xFF000000u) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x + 1);
                }
        ASSERT_TRUE(ink.any()) << scale;
        EXPECT_GE(ink.left, p.device(14));
        EXPECT_LE(ink.right, p.device(10 + a.width() - 4));
        EXPECT_GE(ink.right, p.device(10 + a.width() - 4) - p.device(3));
        // Wrapped at the label's content width (82): several lines, none wider.
        auto& m = static_cast<MultilineLabel&>(p.child(1));
        ASSERT_GT(m.lines().size(), 1u) << scale;
        tInk lines;
        for (std::int32_t y = p.device(60); y < p.device(150); ++y)
            for (std::int32_t x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != 0xFF000000u) {
                    lines.left = std::min(lines.left, x);
                    lines.right = std::max(lines.right, x + 1);
                }
        EXPECT_GE(lines.left, p.device(14));
        EXPECT_LE(lines.right, p.device(96)) << scale;
    }
}

TEST_F(TextPaint, ShorteningHookSeesTheAvailableDeviceWidthAndDecidesWhatIsDrawn)
{
    for (float scale : {1.0f, 2.0f}) {
        tPainted p("Label#L { x: 10; y: 10; width: 120; height: 30; foreground-relative-left: 10; }",
                   "Bar R\n  Label L text=\"Wiggly words that go on\"\n", scale);
        auto& label = static_cast<Label&>(p.child(0));
        EXPECT_EQ(label.shorteningMode(), 0);
        const tInk whole = inkOf(p.picture, 0xFF000000u);
        ASSERT_TRUE(whole.any());
        std::vector<std::int32_t> widths;
        label.setShorteningFunction([&](const std::string& text, std::int32_t width) {
            widths.push_back(width);
            return text.substr(0, 6);
        });
        p.pane.update();
        p.pane.paint(p.picture);
        ASSERT_FALSE(widths.empty());
        EXPECT_EQ(widths.back(), p.device(120 - 10)) << "width less the text displacement, in device pixels";
        const tInk cut = inkOf(p.picture, 0xFF000000u);
        EXPECT_EQ(cut.left, whole.left);
        EXPECT_LT(cut.right, whole.right);
    }
}

TEST_F(TextPaint, ShorteningModeOneDrawsTheFontsShortenedText)
{
    const std::string text = "Wiggly words that go on and on";
    const std::string rules = "Label#L { x: 10; y: 10; width: 60; height: 30; margin: 0; }";
    tPainted p(rules, "Bar R\n  Label L text=\"" + text + "\"\n", 1.0f);
    auto& label = static_cast<Label&>(p.child(0));
    const std::string expected = label.pickedFont()->shortenText(text, 60, GP::ShortenEnd);
    ASSERT_TRUE(expected.ends_with("..")) << expected;
    ASSERT_LE(label.pickedFont()->lineWidth(expected), 60);
    label.setShorteningMode(GP::ShortenEnd);
    p.pane.paint(p.picture);
    // The same pixels as that text drawn whole.
    tPainted reference(rules, "Bar R\n  Label L text=\"" + expected + "\"\n", 1.0f);
    for (std::int32_t y = 0; y < p.picture.height(); ++y)
        for (std::int32_t x = 0; x < p.picture.width(); ++x)
            ASSERT_EQ(p.picture.pixel(x, y), reference.picture.pixel(x, y)) << x << "," << y;
}

} // namespace
} // namespace VQ::VWL
