// Skin stylesheets are user input: values of the wrong kind, extreme numbers
// and absurd selectors give defaults, never a crash or an overflow.
#include "WidgetTestSupport.h"

#include "VQ/VWL/Widget/MultilineText.h"

#include "VQ/UIA/Picture/Picture.h"

#include <gtest/gtest.h>

namespace VQ::VWL {
namespace {

TEST(SkinBadInput, ExtremeNumbersSaturate)
{
    // The rules put int32 extremes in sizes, margins and positions, give negative minimum and
    // maximum sizes, and set multiline margins whose sum exceeds int32.
    WidgetTest::SmallTree tree("Label { width: 2147483647; margin: 2147483647; outer-margin: -2147483648; }"
                               "Bar#Panel { margin: 2147483647; x: 2147483647; y: -2147483648; }"
                               "Button { min-width: -5; max-height: -9; z-index: 2147483647; }"
                               "MultilineLabel { margin-left: 2147483647; margin-right: 2147483647; }");
    auto text = MultilineLabel::create();
    text->setText("some words to wrap");
    tree.main->addChild(text, "text");
    tree.pane.update();
    // Restyled again where the fixture put the bars back.
    tree.main->markForRestyle();
    tree.pane.update();
    // The values stay at INT32_MAX, and the caption's absolute x is INT32_MAX too, saturated
    // rather than wrapped when the panel's x is added.
    EXPECT_EQ(tree.caption->width(), 2147483647);
    EXPECT_EQ(tree.panel->x(), 2147483647);
    EXPECT_EQ(tree.caption->absoluteX(), 2147483647);
    // Negative minimum and maximum sizes still leave sizes that are not negative.
    EXPECT_GE(tree.action->width(), 0);
    EXPECT_GE(tree.action->height(), 0);
    // Wrapping still yields at least one line even though the margins leave no content width.
    EXPECT_FALSE(text->lines().empty());
    tree.pane.mouseMove(5, 5, 0);
    // Mouse moves at extreme coordinates and a paint must not crash; no results are checked.
    tree.pane.mouseMove(2147483647, -2147483647, 0);
    UIA::Picture picture;
    picture.resize(64, 64);
    tree.pane.paint(picture);
}

TEST(SkinBadInput, VeryDeepSelectorsMatchWithoutRecursion)
{
    // A descendant selector 10000 bars long, then a child chain of the same depth, both far deeper
    // than the tree.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "Bar ";
    std::string child;
    for (int i = 0; i < 10000; ++i)
        child += "Bar :: ";
    WidgetTest::SmallTree tree(deep + "Button { background-color: #ff0000; }\n" + child +
                               "Label { background-color: #00ff00; }\nBar Bar Button { background-color: #0000ff; }");
    // The tree is two bars deep: only the short selector matches.
    EXPECT_EQ(tree.action->pickedColor(PaintBackgroundColor), 0xFF0000FFu);
    // The deep child selector does not match, so the caption has no background colour at all.
    EXPECT_EQ(tree.caption->pickedColor(PaintBackgroundColor), 0u);
}

TEST(SkinBadInput, WrongKindsKeepDefaults)
{
    WidgetTest::SmallTree tree("Label { width: red; height: 1.5; margin: true; draw_foreground: 3;"
                               " line-spacing: url(\"x\"); z-index: #fff; min-width: no; }");
    // Values of the wrong kind are ignored: width and height stay at 18, the margins stay empty,
    // and the rest keep their default values.
    EXPECT_EQ(tree.caption->width(), 18);
    EXPECT_EQ(tree.caption->height(), 18);
    EXPECT_EQ(tree.caption->margin(), Margins{});
    EXPECT_FALSE(tree.caption->drawsForeground());
    EXPECT_EQ(tree.caption->minWidth(), 0);
    EXPECT_EQ(tree.caption->zIndex(), 0);
}

} // namespace
} // namespace VQ::VWL
