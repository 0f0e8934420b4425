// Wrapping with the embedded fonts; expected lines are measured with the
// font's own line width, not with the wrapper.
#include "WidgetTestSupport.h"

#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/Font/Font.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Widget/MultilineText.h"

#include <gtest/gtest.h>

namespace VQ::VWL {
namespace {

class MultilineWrap : public ::testing::Test {
protected:
    // Runs once for the suite, before any SetUp, so that the embedded font faces are registered
    // before the widget library is initialised.
    static void SetUpTestSuite() { registerEmbeddedResources(); }
    void SetUp() override
    {
        // The library is initialised before the tree is built; TearDown does the reverse,
        // resetting the tree before exitWidgetLibrary so the widgets are destroyed while the
        // library is still running.
        initWidgetLibrary();
        // Each test gets a fresh tree whose rule gives the label font size 15 and horizontal
        // margins 3 + 2, which is where the + 5 in wrapAt comes from.
        tree = std::make_unique<WidgetTest::SmallTree>("MultilineLabel { font-size: 15; margin-left: 3; margin-right: 2; }");
        tree->panel->addChild(label, "text");
        tree->pane.update();
        // A zero minimum lets wrapAt shrink the label down to its margins, as with content width 0
        // or 1.
        label->setMinimumSize(0, 0);
    }
    void TearDown() override
    {
        tree.reset();
        exitWidgetLibrary();
    }

    // Reference widths come from the picked font itself, not from the wrapper, so the expected
    // breaks do not depend on the code under test.
    std::int32_t measured(const std::string& text) const { return label->pickedFont()->lineWidth(text); }

    // Content width w: the label is w plus its margins wide.
    std::vector<std::string> wrapAt(const std::string& text, std::int32_t contentWidth)
    {
        label->setText(text);
        // For example, content width 30 makes the label 35 wide: 30 plus margin-left 3 plus
        // margin-right 2.
        label->setSize(contentWidth + 5, 40);
        // Wraps directly, so lines() reflects the new text and size without a pane update.
        label->wrap();
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < label->lines().size(); ++i)
            lines.push_back(label->lineText(i));
        return lines;
    }

    std::unique_ptr<WidgetTest::SmallTree> tree;
    // Created with the fixture object, before SetUp adds it to the panel under the name "text".
    MultilineLabelPtr label = MultilineLabel::create();
};

using Lines = std::vector<std::string>;

TEST_F(MultilineWrap, BreaksAfterBreakCharactersInsideWordsAndAtLineFeeds)
{
    // Guards the rest: without a loaded face every width would be tiny and each expectation below
    // would be meaningless.
    ASSERT_GT(measured("alpha"), 20) << "the font has no face";
    EXPECT_EQ(label->pickedFont()->size(), 15.0f);
    // At exactly the width of "alpha beta " both words fit, with the trailing space kept on the
    // line; one pixel less (next line) moves "beta " down.
    EXPECT_EQ(wrapAt("alpha beta gamma", measured("alpha beta ")), (Lines{"alpha beta ", "gamma"}));
    EXPECT_EQ(wrapAt("alpha beta gamma", measured("alpha beta ") - 1), (Lines{"alpha ", "beta ", "gamma"}));
    // "/", "-", "\" and the tab act as break characters, and the break comes after them, so
    // "path/to/" ends the first line.
    EXPECT_EQ(wrapAt("path/to/file", measured("path/to/") + 1), (Lines{"path/to/", "file"}));
    EXPECT_EQ(wrapAt("well-known fact", measured("well-known ")), (Lines{"well-known ", "fact"}));
    EXPECT_EQ(wrapAt("C:\\dir\\file", measured("C:\\dir\\")), (Lines{"C:\\dir\\", "file"}));
    EXPECT_EQ(wrapAt("tab\there", measured("tab\there") - 1), (Lines{"tab\t", "here"}));
    // No break character: inside the word.
    EXPECT_EQ(wrapAt("abcdefgh", measured("abc")), (Lines{"abc", "def", "gh"}));
    // "\n" always starts a line, also as the last character.
    EXPECT_EQ(wrapAt("a\nb\n", 500), (Lines{"a", "b", ""}));
    // Empty text still yields one empty line, not zero lines.
    EXPECT_EQ(wrapAt("", 500), (Lines{""}));
    // Widths of the lines are the font's.
    wrapAt("alpha beta gamma", measured("alpha beta "));
    // The width stored for each wrapped line equals the font's own measure of that line's text.
    EXPECT_EQ(label->lines()[1].width, measured("gamma"));
}

TEST_F(MultilineWrap, TooNarrowKeepsOneCodePointPerLine)
{
    // Content narrower than any glyph still keeps one whole code point per line, never an empty
    // line.
    EXPECT_EQ(wrapAt("wide", 1), (Lines{"w", "i", "d", "e"}));
    // The two-byte UTF-8 sequences stay together, even at width 0.
    EXPECT_EQ(wrapAt("\xC3\xA9t\xC3\xA9", 0), (Lines{"\xC3\xA9", "t", "\xC3\xA9"}));
}

TEST_F(MultilineWrap, InvalidUtf8EndsTheTextAsOneLine)
{
    // The bad byte stops the wrapper: the text stays one line and the label reports the failure.
    EXPECT_EQ(wrapAt("ok fine \xFF rest", 500), (Lines{"ok fine \xFF rest"}));
    EXPECT_TRUE(label->wrapFailed());
    // A width that fits "aaaa " and "bbbb " alone but not both, as the assertion checks: the valid
    // prefix still breaks after "aaaa ", and the truncated sequence ends the text as a single line
    // starting at "bbbb".
    const std::int32_t word = std::max(measured("aaaa "), measured("bbbb "));
    ASSERT_LT(word, measured("aaaa bbbb"));
    EXPECT_EQ(wrapAt("aaaa bbbb \xE2\x82 cccc", word), (Lines{"aaaa ", "bbbb \xE2\x82 cccc"}));
    // Restyle with such a text does not throw.
    label->markForRestyle();
    EXPECT_NO_THROW(tree->pane.update());
    EXPECT_TRUE(label->wrapFailed());
    // Valid text clears the failure flag again.
    EXPECT_EQ(wrapAt("good", 500), (Lines{"good"}));
    EXPECT_FALSE(label->wrapFailed());
}

TEST_F(MultilineWrap, AlignmentsAndLineSpacingFromTheRules)
{
    // The defaults, before any alignment rule applies.
    EXPECT_EQ(label->horizontalAlignment(), "left");
    EXPECT_EQ(label->verticalAlignment(), "top");
    // The new style set replaces the fixture's rules; the update applies it.
    tree->pane.setStyleSet(WidgetTest::styleSetFrom(
        "MultilineLabel { horizontal-alignment: center; vertical-alignment: bottom; line-spacing: 4; }"));
    tree->pane.update();
    EXPECT_EQ(label->horizontalAlignment(), "center");
    EXPECT_EQ(label->verticalAlignment(), "bottom");
    EXPECT_EQ(label->lineSpacing(), 4);
}

TEST_F(MultilineWrap, TextPanelAutoSizeMeasuresItsFont)
{
    auto caption = Label::create();
    tree->pane.setStyleSet(WidgetTest::styleSetFrom("Label { font-size: 15; margin: 2; margin-left: 5; }"));
    caption->setText("Serial\nNumber");
    caption->setAutoSize(true);
    // Placed by hand, so the bar does not give it its breadth.
    caption->setExplicitlyPositioned(true);
    tree->panel->addChild(caption, "auto");
    tree->pane.update();
    const auto font = caption->pickedFont();
    // margin: 2 is overridden on the left by margin-left: 5, so the width is the wider line plus 5
    // + 2, and the height is two lines plus top 2 and bottom 2.
    EXPECT_EQ(caption->width(), font->maxLineWidth("Serial\nNumber") + 5 + 2);
    EXPECT_EQ(caption->height(), 2 * font->lineHeight() + 2 + 2);
    // A maximum limits it.
    tree->pane.setStyleSet(WidgetTest::styleSetFrom("Label { font-size: 15; max-width: 20; }"));
    tree->pane.update();
    EXPECT_EQ(caption->width(), 20);
}

// With the full text the height follows the wrapped lines, whatever the
// parent bar assigns; without it the bar's assignment stands.
TEST_F(MultilineWrap, FullTextHeightFollowsTheWrappedLines)
{
    // The vertical margins add 3 + 1 = 4 to any full-text height.
    tree->pane.setStyleSet(WidgetTest::styleSetFrom("MultilineLabel { font-size: 15; margin-top: 3; margin-bottom: 1; }"));
    label->setText("one\ntwo\nthree");
    label->setWidth(200);
    tree->pane.update();
    // Without full text, the height set by hand stands.
    label->setHeight(40);
    EXPECT_EQ(label->height(), 40);

    const std::int32_t line = label->pickedFont()->lineHeight();
    ASSERT_GT(line, 10);
    // Once full text is on, the height follows the lines at once: a later setHeight(40) is
    // overridden, and setText reflows with no pane update.
    label->setFullText(true);
    tree->pane.update();
    EXPECT_EQ(label->height(), 3 * line + 3 + 1);
    label->setHeight(40);
    EXPECT_EQ(label->height(), 3 * line + 3 + 1);
    label->setText("one");
    EXPECT_EQ(label->height(), line + 3 + 1);

    tree->pane.setStyleSet(WidgetTest::styleSetFrom(
        "MultilineLabel { font-size: 15; line-spacing: 4; margin-top: 0; margin-bottom: 0; }"));
    label->setText("one\ntwo");
    tree->pane.update();
    // Line spacing is added once per line, the last line included: two lines give 2 * (line + 4)
    // with the margins at zero.
    EXPECT_EQ(label->height(), 2 * (line + 4));

    // Turning full text off lets a height set by hand stand again.
    label->setFullText(false);
    label->setHeight(40);
    EXPECT_EQ(label->height(), 40);
}

} // namespace
} // namespace VQ::VWL
