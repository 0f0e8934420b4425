// Where stylesheet text comes from: files, streams with or without a
// byte-order mark, and strings.
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

namespace VQ::VWL {
namespace {

// One stream case holds the raw bytes, the encoding code the parser must report, processStream's
// expected result, the messages for sheet "sheet" as "line: text", and the rule count.
struct tEncodingCase {
    std::string bytes;
    std::uint32_t encoding;
    bool parsed;
    std::vector<std::string> messages;
    std::size_t rules;
};

// Lets gtest name a failing row by its escaped bytes.
void PrintTo(const tEncodingCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.bytes);
}

class StreamEncoding : public ::testing::TestWithParam<tEncodingCase> {};

// The result and the messages are checked separately, because a read that succeeds can still yield
// text that fails to parse.
TEST_P(StreamEncoding, IsDetectedFromTheMark)
{
    const tEncodingCase& c = GetParam();
    StyleTest::BytesStream stream(c.bytes);
    StyleParser2 parser;
    EXPECT_EQ(parser.processStream(stream, "sheet"), c.parsed);
    EXPECT_EQ(parser.encoding(), c.encoding);
    EXPECT_EQ(StyleTest::messagesOf(parser, "sheet"), c.messages);
    EXPECT_EQ(parser.rules().size(), c.rules);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(Marks, StreamEncoding, ::testing::Values(
    tEncodingCase{"A{}\r\nB{}", 0, true, {}, 2},
    tEncodingCase{"\xEF\xBB\xBF" "A{}", 1, true, {}, 1},
    tEncodingCase{"\xFE\xFF\0A\0{"s, 2, false, {"0: Unsupported buffer encoding"}, 0},
    tEncodingCase{"\xFF\xFE" "A\0{\0"s, 3, false, {"0: Unsupported buffer encoding"}, 0},
    tEncodingCase{"\xFF\xFE\0\0A\0\0\0"s, 5, false, {"0: Unsupported buffer encoding"}, 0},
    tEncodingCase{"\0\0\xFE\xFF\0\0\0A"s, 4, false, {"0: Unsupported buffer encoding"}, 0},
    // Three bytes or fewer are never taken for a mark.
    tEncodingCase{"A{}", 0, true, {}, 1},
    tEncodingCase{"\xEF\xBB\xBF", 0, true, {"1: PARSER ERROR at line 1: Expecting statement, whitespace or eoi"}, 0},
    tEncodingCase{"", 0, true, {}, 0}));

TEST(StyleSources, AFileIsNamedByItsPath)
{
    const std::string path = std::string(TEST_DATA_DIR) + "/imports/sub/leaf.txt";
    StyleParser2 parser;
    // A file's rules carry the path as given as their sheet name, and currentPath keeps that path
    // after the parse.
    ASSERT_TRUE(parser.processFile(path));
    ASSERT_EQ(parser.rules().size(), 1u);
    EXPECT_EQ(parser.rules()[0].sheet, path);
    EXPECT_EQ(parser.currentPath(), path);
}

TEST(StyleSources, AMissingFileOrAClosedStreamIsNotParsed)
{
    StyleParser2 parser;
    EXPECT_FALSE(parser.processFile(std::string(TEST_DATA_DIR) + "/no-such-sheet.txt"));
    // A path to a directory fails like a missing file.
    EXPECT_FALSE(parser.processFile(std::string(TEST_DATA_DIR) + "/imports"));
    // Storage that was never opened, a stream without storage and a null string are each refused
    // without recording any error.
    GP::MemoryStorage closed;
    GP::Stream stream(&closed);
    EXPECT_FALSE(parser.processStream(stream, "closed"));
    GP::Stream withoutStorage;
    EXPECT_FALSE(parser.processStream(withoutStorage, "none"));
    EXPECT_FALSE(parser.processString(nullptr));
    EXPECT_FALSE(parser.hasErrors());
}

TEST(StyleSources, AStringEndsAtItsFirstNul)
{
    // The s suffix keeps the NUL inside the std::string, but c_str hands the parser a C string, so
    // only the text before the NUL is read.
    const std::string text = "A { a: 1; }\0garbage"s;
    StyleParser2 parser;
    EXPECT_TRUE(parser.processString(text.c_str()));
    EXPECT_FALSE(parser.hasErrors());
    EXPECT_EQ(parser.rules().size(), 1u);
}

} // namespace
} // namespace VQ::VWL
