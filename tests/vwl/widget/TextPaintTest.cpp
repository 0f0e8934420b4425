// Labels paint their text inside the content box, moved by the text
// displacement, aligned by the alignment words; multi-line labels stop with
// the last line that fits.
#include "WidgetTestSupport.h"

#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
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

} // namespace
} // namespace VQ::VWL
