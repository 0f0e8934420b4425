// Errors: snippet in, messages and the rules that survive out. Every snippet
// ends with a good rule, which must survive whatever came before it.
#include "StyleTestSupport.h"

#include "VQ/VWL/Style/StyleErrorListeners.h"

#include <gtest/gtest.h>

namespace VQ::VWL {
namespace {

// text is a C string, so unlike the bad-input cases these snippets cannot carry a NUL byte.
// messages lists "line: message" for the sheet processString parses, in the order reported.
struct tErrorCase {
    const char* text;
    std::vector<std::string> messages;
    std::vector<std::string> rules;
};

void PrintTo(const tErrorCase& c, std::ostream* os)
{
    *os << c.text;
}

class ParseError : public ::testing::TestWithParam<tErrorCase> {};

// The return value of processString is ignored here; only the reported messages and the surviving
// rules are checked.
TEST_P(ParseError, IsReportedAndRecoveredFrom)
{
    const tErrorCase& c = GetParam();
    StyleParser2 parser;
    parser.processString(c.text);
    EXPECT_EQ(StyleTest::messagesOf(parser), c.messages);
    EXPECT_EQ(StyleTest::describeRules(parser), c.rules);
}

const std::string After = "After { z: int 1; }";

// An error inside a declaration keeps the rule with the declarations parsed before it, so a
// failure on the first leaves "Bar { }". The exceptions shown here are a wrong colour component
// count and an undefined constant. Both report an error yet keep the declaration, with colour 0
// and int 0 respectively. Constants must be defined before use: $late is 0 in Bar but 2 in After.
INSTANTIATE_TEST_SUITE_P(Declarations, ParseError, ::testing::Values(
    tErrorCase{"Bar { width 5px; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting :"},
               {"Bar { }", After}},
    // The rest of the block goes with the bad declaration; the good ones before it stay.
    tErrorCase{"Bar { a: 1; b 2; c: 3; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting :"},
               {"Bar { a: int 1; }", After}},
    tErrorCase{"Bar {\n  a: ;\n}\nAfter { z: 1; }",
               {"2: PARSER ERROR at line 2: Expecting value declaration"},
               {"Bar { }", After}},
    tErrorCase{"Bar { a: url(x); }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting string"},
               {"Bar { }", After}},
    tErrorCase{"Bar { a: url \"x\"; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting ("},
               {"Bar { }", After}},
    tErrorCase{"Bar { a: url(\"x); }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting string"},
               {"Bar { }", After}},
    tErrorCase{"Bar { a: url(\"x\"; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting )"},
               {"Bar { }", After}},
    tErrorCase{"Bar { a: #; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting unnamed-rule"},
               {"Bar { }", After}},
    tErrorCase{"Bar { a: rgb(); }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting unnamed-rule"},
               {"Bar { }", After}},
    tErrorCase{"Bar { a: $; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting Identifier"},
               {"Bar { }", After}},
    // A wrong number of components is reported, and the colour is 0.
    tErrorCase{"Bar { a: rgb(1, 2); b: rgba(1,2,3); c: rgb(1,2,3,4); }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: invalid color declaration",
                "1: PARSER ERROR at line 1: invalid color declaration",
                "1: PARSER ERROR at line 1: invalid color declaration"},
               {"Bar { a: color 0x00000000; b: color 0x00000000; c: color 0x00000000; }", After}},
    tErrorCase{"Bar { a: $nope; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: use of undefined constant nope"},
               {"Bar { a: int 0; }", After}},
    tErrorCase{"Bar { a: $late; }\n@define $late 2;\nAfter { z: $late; }",
               {"1: PARSER ERROR at line 1: use of undefined constant late"},
               {"Bar { a: int 0; }", "After { z: int 2; }"}}));

INSTANTIATE_TEST_SUITE_P(Blocks, ParseError, ::testing::Values(
    tErrorCase{"Bar { a: 1 b: 2; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting } or ;"},
               {After}},
    tErrorCase{"Bar { a: 1;; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting } or ;"},
               {After}},
    // The id comes after the style name.
    tErrorCase{"Bar#x.y { a: 1; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting selector relation operator or {"},
               {After}},
    tErrorCase{"Bar;\nAfter { z: 1; }\nAgain { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting selector relation operator or {"},
               {"Again { z: int 1; }"}},
    // An unterminated block runs to the end.
    tErrorCase{"Good { a: 1; }\nBar { a: 1;\n",
               {"3: PARSER ERROR at line 3: Expecting } or ;"},
               {"Good { a: int 1; }"}}));

// A broken attribute selector is dropped while the rest of the rule is kept: "[ 1=a ]" goes and
// "[b=c]" stays. Spaces around "=" are not accepted. Broken "<...>" parts, by contrast, drop the
// whole rule.
INSTANTIATE_TEST_SUITE_P(Selectors, ParseError, ::testing::Values(
    tErrorCase{"Bar[ a ] { x: 1; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting keyword"},
               {"Bar { x: int 1; }", After}},
    tErrorCase{"Bar[ 1=a ][b=c] { x: 1; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting attribute declaration"},
               {"Bar[b=c] { x: int 1; }", After}},
    tErrorCase{"Bar[a=] { x: 1; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting Identifier"},
               {"Bar { x: int 1; }", After}},
    tErrorCase{"Bar[a = b] { x: 1; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting keyword"},
               {"Bar { x: int 1; }", After}},
    // An unclosed attribute selector ends where the block begins.
    tErrorCase{"Bar[a=b { x: 1; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting ]"},
               {"Bar { x: int 1; }", After}},
    tErrorCase{"Bar[a=b\n}\nAfter { z: 1; }",
               {"2: PARSER ERROR at line 2: Expecting ]",
                "2: PARSER ERROR at line 2: Expecting selector relation operator or {"},
               {After}},
    // A broken selector line is skipped and the next line tried as a selector.
    tErrorCase{"Button#A:,\nButton#B:over,\nButton#C { x: 1; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting unnamed-rule"},
               {"Button#B:over, Button#C { x: int 1; }", After}},
    tErrorCase{"Bar<> { x: 1; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting Identifier"},
               {After}},
    tErrorCase{"Bar<A { x: 1; }\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting >"},
               {After}}));

// A second @define of the same name is an error, and the first value stays, so After gets 1.
// "@define" must be followed by whitespace and a "$" name. @import with a bare string is rejected
// here. After a missing ";" at a line end the constant still arrives, described as float 1. An
// unclosed comment is reported at its start line, and everything after it is lost.
INSTANTIATE_TEST_SUITE_P(Statements, ParseError, ::testing::Values(
    tErrorCase{"@define $a 1;\n@define $a 2;\nAfter { z: $a; }",
               {"2: PARSER ERROR at line 2: constant already defined"},
               {"After { z: int 1; }"}},
    tErrorCase{"@define a 1;\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting const identifier"},
               {After}},
    tErrorCase{"@define $a;\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting unnamed-rule"},
               {After}},
    tErrorCase{"@define$a 1;\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting unnamed-rule"},
               {After}},
    // A missing ";" at the end of a line costs only that statement.
    tErrorCase{"@define $a 1\n  After { z: $a; }",
               {"2: PARSER ERROR at line 2: Expecting ;"},
               {"After { z: float 1; }"}},
    tErrorCase{"@define $a 1 After { z: 1; }\nAgain { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting ;"},
               {"Again { z: int 1; }"}},
    tErrorCase{"@import \"x.txt\";\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting unnamed-rule"},
               {After}},
    tErrorCase{"@media screen;\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting statement, whitespace or eoi"},
               {After}},
    tErrorCase{"} stray\nAfter { z: 1; }",
               {"1: PARSER ERROR at line 1: Expecting statement, whitespace or eoi"},
               {After}},
    tErrorCase{"After { z: 1; }\n/* never closed\nLost { z: 1; }",
               {"2: PARSER ERROR at line 2: Expecting statement, whitespace or eoi"},
               {After}}));

TEST(StyleErrors, AreLoggedPerSheetAndLineAndHandedToTheListenersInOrder)
{
    std::vector<std::string> first;
    std::vector<std::string> second;
    ScopedStyleErrorListener one([&first](const std::string& text) { first.push_back(text); });
    ScopedStyleErrorListener two([&second, &first](const std::string& text) {
        EXPECT_EQ(first.size(), second.size() + 1) << "registration order";
        second.push_back(text);
    });

    StyleParser2 parser;
    parser.processString("A { a: $x; }\n\n@define $c 1;\n@define $c 2;\n");
    const std::vector<std::string> expected = {
        "Stylesheet error: (StyleParser2::processString):1 - PARSER ERROR at line 1: use of undefined constant x",
        "Stylesheet error: (StyleParser2::processString):4 - PARSER ERROR at line 4: constant already defined"};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    EXPECT_EQ(parser.errorCount(), 2u);
    ASSERT_EQ(parser.errors().size(), 1u);
    EXPECT_EQ(parser.errors().begin()->first, "(StyleParser2::processString)");
}

// The first parse reports one error, a duplicate definition, which the listener hears. The parser
// keeps its constants between processString calls, so "@define $c 3" is a second duplicate;
// errorCount confirms it happened while the removed listener stayed at one call.
TEST(StyleErrors, ARemovedListenerHearsNothingMore)
{
    int calls = 0;
    const auto id = StyleErrorListeners::add([&calls](const std::string&) { ++calls; });
    StyleParser2 parser;
    parser.processString("@define $c 1;\n@define $c 2;\n");
    StyleErrorListeners::remove(id);
    parser.processString("@define $c 3;\n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(parser.errorCount(), 2u);
}

} // namespace
} // namespace VQ::VWL
