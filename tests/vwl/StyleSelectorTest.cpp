// Selectors and the rules they open: snippet in, selectors and lines out.
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

namespace VQ::VWL {
namespace {

using StyleTest::describe;

struct tSelectorCase {
    // Parsed as the whole selector list of one rule with an empty body, so it may hold several
    // comma-separated selectors.
    const char* selectors;
    // The rule's selectors as StyleTest::describe prints them, joined by ", ".
    const char* expected;
};

class SelectorText : public ::testing::TestWithParam<tSelectorCase> {};

// Each row is parsed as "<selectors> { }" and must give no error and exactly one rule. That rule's
// description must equal the expected text plus " { }", so the comparison also checks that the
// body stayed empty.
TEST_P(SelectorText, ReadsAsExpected)
{
    const tSelectorCase& c = GetParam();
    const std::string text = std::string(c.selectors) + " { }";
    StyleParser2 parser;
    EXPECT_TRUE(parser.processString(text.c_str()));
    EXPECT_FALSE(parser.hasErrors()) << text;
    ASSERT_EQ(parser.rules().size(), 1u) << text;
    EXPECT_EQ(describe(parser.rules()[0]), std::string(c.expected) + " { }") << text;
}

// Expected texts follow describe's fixed order of type, class, id, attributes and states. An empty
// class, as in "Bar.#y", prints nothing, and neither do blanks inside "tree< Bar >" or inside
// brackets.
INSTANTIATE_TEST_SUITE_P(Simple, SelectorText, ::testing::Values(
    tSelectorCase{"Bar", "Bar"},
    tSelectorCase{"Label.FirmwareUpdaterSerialNumberValue", "Label.FirmwareUpdaterSerialNumberValue"},
    // "*" is stored as the empty type.
    tSelectorCase{"*#DesignWidget", "#DesignWidget"},
    tSelectorCase{"*", ""},
    tSelectorCase{"*.FirmwareUpdaterMainWidget", ".FirmwareUpdaterMainWidget"},
    tSelectorCase{"Button#show-frame", "Button#show-frame"},
    tSelectorCase{"Bar#42", "Bar#42"},
    tSelectorCase{"Bar.x#y", "Bar.x#y"},
    tSelectorCase{"Bar.#y", "Bar#y"},
    tSelectorCase{"tree<Bar>.Design", "tree<Bar>.Design"},
    tSelectorCase{"tree< Bar >", "tree<Bar>"},
    tSelectorCase{"Button#FirmwareUpdaterButtonAction:!enabled", "Button#FirmwareUpdaterButtonAction:!enabled"},
    tSelectorCase{"Button:selected:down", "Button:selected:down"},
    tSelectorCase{"Bar#FirmwareUpdaterInfoPanel[ background=ok ]", "Bar#FirmwareUpdaterInfoPanel[background=ok]"},
    tSelectorCase{"Bar[a=b][c^=d][e$=f][g*=h][i!=j]:over", "Bar[a=b][c^=d][e$=f][g*=h][i!=j]:over"},
    tSelectorCase{"Bar[\ta=b\n]", "Bar[a=b]"}));

// Any run of spaces, tabs, line ends or comments between two simple selectors is one descendant
// relation, printed as a single blank. "::" is a child relation with or without blanks around it,
// and a comma starts a new selector even after a line comment.
INSTANTIATE_TEST_SUITE_P(Relations, SelectorText, ::testing::Values(
    tSelectorCase{"A B", "A B"},
    tSelectorCase{"A\r\n\tB", "A B"},
    tSelectorCase{"A /* between */ B", "A B"},
    tSelectorCase{"A::B", "A :: B"},
    tSelectorCase{"A :: B", "A :: B"},
    tSelectorCase{"tree<Bar>.Design::Bar#widgets", "tree<Bar>.Design :: Bar#widgets"},
    tSelectorCase{"A:over B::C:!down", "A:over B :: C:!down"},
    tSelectorCase{"A, B", "A, B"},
    tSelectorCase{"A ,B", "A, B"},
    tSelectorCase{"A B,\r\nC::D", "A B, C :: D"},
    tSelectorCase{"A // the first\n, B", "A, B"}));

TEST(StyleRules, KeepTheirOrderSheetAndStartLine)
{
    // "\r\n", "\r" and "\n" each end a line, also inside block comments.
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString("A{}\r\nB{}\rC{}\nD{}\r\n/* x\r\n y */ E{}\n\r"
                                     "\n// F{}\nG,\nH\n{\n}"));
    EXPECT_FALSE(parser.hasErrors());
    std::vector<std::pair<std::string, int>> rules;
    for (const auto& rule : parser.rules()) {
        // Text given as a string is filed under this fixed sheet name.
        EXPECT_EQ(rule.sheet, "(StyleParser2::processString)");
        rules.emplace_back(describe(rule.selectors.at(0)), rule.line);
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 6}, {"G", 9}};
    EXPECT_EQ(rules, expected);
}

TEST(StyleRules, KeepTheirDeclarationsInTextOrder)
{
    StyleParser2 parser;
    // Declarations keep text order and duplicates, so b appears twice. The last declaration needs
    // no semicolon, and a lone ";" gives an empty body rather than an error.
    ASSERT_TRUE(parser.processString("Bar { b: 1; a: 2; b: 3 }\nLabel{x:y;}\nButton { ; }"));
    EXPECT_FALSE(parser.hasErrors());
    EXPECT_EQ(StyleTest::describeRules(parser),
              (std::vector<std::string>{"Bar { b: int 1; a: int 2; b: int 3; }", "Label { x: text y; }", "Button { }"}));
}

TEST(StyleRules, EmptyOrCommentOnlyTextHasNoRules)
{
    // Whitespace and comments alone are accepted: processString returns true with no rule and no
    // error.
    for (const char* text : {"", " \t\r\n", "// only a comment", "/* a\n block */\r\n// and a line\n"}) {
        StyleParser2 parser;
        EXPECT_TRUE(parser.processString(text)) << text;
        EXPECT_TRUE(parser.rules().empty()) << text;
        EXPECT_FALSE(parser.hasErrors()) << text;
    }
}

} // namespace
} // namespace VQ::VWL
