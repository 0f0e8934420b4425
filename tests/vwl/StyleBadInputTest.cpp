// Text from a user's skin folder may be anything: each of these must end in
// reported errors and the good rules kept, never a crash or a hang.
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace VQ::VWL {
namespace {

using namespace std::string_literals;

struct tBadCase {
    std::string text;
    std::vector<std::string> messages;
    std::vector<std::string> rules;
};

// gtest calls this to name a failing parameter. Only the first 80 characters are printed, so the
// 5000-digit colour case stays short, and PrintToString escapes the raw bytes instead of writing
// them to the console.
void PrintTo(const tBadCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text.substr(0, 80));
}

class BadInput : public ::testing::TestWithParam<tBadCase> {};

// Each case must parse without failing: processStream still returns true when the text has errors.
// Messages are compared under the sheet name given to processStream, and rules are compared in the
// order they were kept.
TEST_P(BadInput, IsReportedAndTheGoodRulesStay)
{
    const tBadCase& c = GetParam();
    StyleTest::BytesStream stream(c.text);
    StyleParser2 parser;
    EXPECT_TRUE(parser.processStream(stream, "skin.txt"));
    EXPECT_EQ(StyleTest::messagesOf(parser, "skin.txt"), c.messages);
    EXPECT_EQ(StyleTest::describeRules(parser), c.rules);
}

// How the closing rule of every case is described: "z: 1" reads as "int 1". Its presence in each
// expected list shows that the parser recovered before the end of the text.
const std::string After = "After { z: int 1; }";

// The ""s suffix keeps the embedded NUL in the first two texts; a plain literal would end the text
// at that byte. A NUL between rules costs nothing already parsed, while one inside a declaration
// empties that block. Raw bytes inside comments and quoted url strings raise no error and pass
// through as they are.
INSTANTIATE_TEST_SUITE_P(Bytes, BadInput, ::testing::Values(
    tBadCase{"A { a: 1; }\0\nAfter { z: 1; }"s,
             {"1: PARSER ERROR at line 1: Expecting statement, whitespace or eoi"},
             {"A { a: int 1; }", After}},
    tBadCase{"A { a\0: 1; }\nAfter { z: 1; }"s,
             {"1: PARSER ERROR at line 1: Expecting :"},
             {"A { }", After}},
    tBadCase{"B\xC3\xA4r { a: 1; }\nAfter { z: 1; }",
             {"1: PARSER ERROR at line 1: Expecting selector relation operator or {"},
             {After}},
    tBadCase{"\xFF\xFF\xFF\nAfter { z: 1; }",
             {"1: PARSER ERROR at line 1: Expecting statement, whitespace or eoi"},
             {After}},
    tBadCase{"A { a: \xE2\x82\xAC; b: url(\"\xE2\x82\xAC.png\"); }\nAfter { z: 1; }",
             {"1: PARSER ERROR at line 1: Expecting value declaration"},
             {"A { }", After}},
    tBadCase{"/* \xFF\xFE\x80 */ A[k=v] { b: url('\x80\xFF'); }\n// \xC0\nAfter { z: 1; }",
             {},
             {"A[k=v] { b: url \x80\xFF; }", After}}));

// An integer too large for int is kept as a float instead of failing: "99999999999999999999px"
// becomes "float 1e+20 px". An rgb component out of range is a parse error. A 5000-digit hex
// colour is accepted and ends as 0xFFFFFFFF.
INSTANTIATE_TEST_SUITE_P(Numbers, BadInput, ::testing::Values(
    tBadCase{"A { a: 99999999999999999999px; b: -99999999999; }\nAfter { z: 1; }",
             {},
             {"A { a: float 1e+20 px; b: float -1e+11; }", After}},
    tBadCase{"A { a: rgb(99999999999, 0, 0); }\nAfter { z: 1; }",
             {"1: PARSER ERROR at line 1: Expecting unnamed-rule"},
             {"A { }", After}},
    tBadCase{"A { a: rgb(-1, 0, 0); }\nAfter { z: 1; }",
             {"1: PARSER ERROR at line 1: Expecting unnamed-rule"},
             {"A { }", After}},
    tBadCase{"A { a: #" + std::string(5000, 'F') + "; }\nAfter { z: 1; }",
             {},
             {"A { a: color 0xFFFFFFFF; }", After}}));

// The good rule stands first here so it is parsed before the text runs out. A broken url string
// costs only its own block, and B after it still parses. An unclosed comment swallows everything
// after it.
INSTANTIATE_TEST_SUITE_P(Unterminated, BadInput, ::testing::Values(
    tBadCase{"After { z: 1; }\nA { a: url(\"x.png); }\nB { b: 1; }",
             {"2: PARSER ERROR at line 2: Expecting string"},
             {After, "A { }", "B { b: int 1; }"}},
    tBadCase{"After { z: 1; }\nA { a: 1; /* runs on\nB { b: 1; }",
             {"2: PARSER ERROR at line 2: Expecting } or ;"},
             {After}},
    tBadCase{"After { z: 1; }\nA[x=y",
             {"2: PARSER ERROR at line 2: Expecting ]", "2: PARSER ERROR at line 2: Expecting selector relation operator or {"},
             {After}},
    tBadCase{"After { z: 1; }\n@define $x url(\"",
             {"2: PARSER ERROR at line 2: Expecting string"},
             {After}},
    tBadCase{"After { z: 1; }\nA<B",
             {"2: PARSER ERROR at line 2: Expecting >",
              "2: PARSER ERROR at line 2: Expecting statement, whitespace or eoi"},
             {After}},
    tBadCase{"After { z: 1; }\n@import",
             {"2: PARSER ERROR at line 2: Expecting unnamed-rule"},
             {After}}));

// 20000 repetitions of "A::B " give one selector of 40000 simple selectors, two per repetition.
// Each "@junk;" line is one error. The final rule's line, 20002, is one chain line plus 20000 junk
// lines plus one.
TEST(StyleBadInput, LongChainsAndManyErrorsStayLinear)
{
    std::string chain;
    for (int i = 0; i < 20000; ++i)
        chain += "A::B ";
    chain += "{ a: 1; }\n";
    std::string garbage;
    for (int i = 0; i < 20000; ++i)
        garbage += "@junk;\n";
    const std::string text = chain + garbage + "After { z: 1; }";
    StyleParser2 parser;
    // processString takes a C string, so this text must hold no NUL byte, and it holds none.
    EXPECT_TRUE(parser.processString(text.c_str()));
    ASSERT_EQ(parser.rules().size(), 2u);
    EXPECT_EQ(parser.rules()[0].selectors.at(0).simpleSelectors.size(), 40000u);
    EXPECT_EQ(parser.errorCount(), 20000u);
    EXPECT_EQ(parser.rules()[1].line, 20002);
}

// A 10 MB skin file: good rules with a broken one after each, read from
// disk as the skin folder would be.
TEST(StyleBadInput, ATenMegabyteFileKeepsEveryGoodRule)
{
    // Six CRLF lines per block. The "Broken" line fails once per block ("a: b c" is not one
    // value), so the error count equals the number of blocks while each good rule survives.
    const std::string block = "Bar#item[state=on]:over, Label.x :: Button\r\n"
                              "{\r\n"
                              "    background-color: rgba( 16, 35, 49, 230 );\r\n"
                              "    width: 21px; image: url( \"Bg.png\" ); spacing: 1.5;\r\n"
                              "}\r\n"
                              "Broken { a: b c; }\r\n";
    // Just over 10 MiB of copies: integer division rounds down and the one added tips it over.
    // With a 200-byte block this would be 10485760 / 200 + 1 = 52429.
    const std::size_t blocks = 10 * 1024 * 1024 / block.size() + 1;
    // The process id keeps parallel test processes from writing the same temporary file.
    const auto path = std::filesystem::temp_directory_path() / ("vwl-big-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope closes the stream so that everything is flushed before the parser opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < blocks; ++i)
            out << block;
    }
    StyleParser2 parser;
    const bool parsed = parser.processFile(path);
    // The file is removed before any assertion, so a failing ASSERT cannot leave 10 MB behind in
    // the temporary folder.
    std::filesystem::remove(path);
    EXPECT_TRUE(parsed);
    ASSERT_EQ(parser.rules().size(), blocks);
    EXPECT_EQ(parser.errorCount(), blocks);
    // rgba(16, 35, 49, 230) is described with alpha first: 230 = 0xE6, 16 = 0x10, 35 = 0x23, 49 =
    // 0x31, giving 0xE6102331.
    EXPECT_EQ(StyleTest::describe(parser.rules().back()),
              "Bar#item[state=on]:over, Label.x :: Button { background-color: color 0xE6102331; width: int 21 px; "
              "image: url Bg.png; spacing: float 1.5; }");
    EXPECT_EQ(parser.rules().back().line, int(6 * blocks - 5));
}

} // namespace
} // namespace VQ::VWL
