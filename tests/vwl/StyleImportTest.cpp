// Imports: files beside the importing sheet, a stylesheet source, the guard
// against importing a sheet twice, and the depth bound.
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>

namespace VQ::VWL {
namespace {

// The trailing "/" lets ImportGuard strip exactly this prefix with substr to get names relative to
// the folder.
const std::string ImportDir = std::string(TEST_DATA_DIR) + "/imports/";

// Sheet of each kept rule, in the order rules were kept.
std::vector<std::string> sheetsOf(const StyleParser2& parser)
{
    std::vector<std::string> sheets;
    for (const auto& rule : parser.rules())
        sheets.push_back(rule.sheet);
    return sheets;
}

// The imported sheet's rules come first because the import is processed where it stands. Each rule
// keeps its own sheet and a line number counted within that sheet.
TEST(StyleImport, ReadsTheFileBesideTheImportingSheetWhereTheImportStands)
{
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(ImportDir + "main.txt"));
    EXPECT_FALSE(parser.hasErrors());
    // Constants cross the import both ways.
    EXPECT_EQ(StyleTest::describeRules(parser),
              (std::vector<std::string>{"Colors { pad: int 4 px; }", "Main { color: color 0xFF00FF00; pad: int 4 px; }"}));
    EXPECT_EQ(sheetsOf(parser), (std::vector<std::string>{ImportDir + "colors.txt", ImportDir + "main.txt"}));
    EXPECT_EQ(parser.rules()[0].line, 3);
    EXPECT_EQ(parser.constants().at("accent").line, 2);
    // The importing sheet's path is back in place afterwards.
    EXPECT_EQ(parser.currentPath(), ImportDir + "main.txt");
}

TEST(StyleImport, NormalisesBackslashes)
{
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(ImportDir + "backslash.txt"));
    EXPECT_FALSE(parser.hasErrors());
    EXPECT_EQ(StyleTest::describeRules(parser), (std::vector<std::string>{"Leaf { a: int 1; }"}));
}

// messages pairs a sheet name, relative to ImportDir, with "line: message", in the iteration order
// of errors().
struct tGuardCase {
    const char* file;
    // Sheet (relative to the import folder) and message.
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::string> rules;
};

class ImportGuard : public ::testing::TestWithParam<tGuardCase> {};

TEST_P(ImportGuard, ReportsAndGoesOn)
{
    // A missing sheet still counts as processed, so processFile is expected to return true in
    // every case.
    const tGuardCase& c = GetParam();
    StyleParser2 parser;
    EXPECT_TRUE(parser.processFile(ImportDir + c.file));
    std::vector<std::pair<std::string, std::string>> messages;
    for (const auto& [sheet, lines] : parser.errors()) {
        for (const auto& [line, message] : lines)
            messages.emplace_back(sheet.substr(ImportDir.size()), std::to_string(line) + ": " + message);
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(StyleTest::describeRules(parser), c.rules);
}

// In twice.txt a second import of colors.txt is refused. Read directly, colors.txt lacks the
// constant base, so its pad becomes int 0. A missing file is reported with its full path, joined
// from ImportDir.
INSTANTIATE_TEST_SUITE_P(Files, ImportGuard, ::testing::Values(
    // Read once: no second definition of its constant, no second copy of its rules.
    tGuardCase{"self.txt",
               {{"self.txt", "3: PARSER ERROR at line 3: recursive import of stylesheet self.txt"}},
               {"Before { a: int 1; }", "After { a: int 2; }"}},
    tGuardCase{"cycle_a.txt",
               {{"cycle_b.txt", "1: PARSER ERROR at line 1: recursive import of stylesheet cycle_a.txt"}},
               {"B { b: int 1; }", "A { a: int 1; }"}},
    tGuardCase{"twice.txt",
               {{"colors.txt", "3: PARSER ERROR at line 3: use of undefined constant base"},
                {"twice.txt", "2: PARSER ERROR at line 2: recursive import of stylesheet colors.txt"}},
               {"Colors { pad: int 0; }", "After { a: int 1; }"}},
    tGuardCase{"missing.txt",
               {{"missing.txt", "1: PARSER ERROR at line 1: Failed to import stylesheet " + ImportDir + "nowhere.txt"}},
               {"After { a: int 1; }"}}));

// Serves stylesheets from memory, as the resource manager does from the
// program's resources.
class MemorySource : public IStylesheetSource {
public:
    // Maps a stylesheet name to its text. requests records every name asked for, including ones
    // that are not found.
    std::map<std::string, std::string> sheets;
    std::vector<std::string> requests;

    std::shared_ptr<GP::Stream> getStylesheetStream(const std::string& name) override
    {
        requests.push_back(name);
        const auto found = sheets.find(name);
        // An empty pointer means the sheet does not exist; the parser then reports "Failed to
        // import stylesheet <name>" under the importing sheet.
        if (found == sheets.end())
            return {};
        return std::make_shared<StyleTest::BytesStream>(found->second);
    }
};

TEST(StyleImport, AsksTheSourceForRelativeNames)
{
    MemorySource source;
    source.sheets["Base.txt"] = "@define $c rgb(1,2,3);\nBase { a: 1; }\n@import url(\"Base.txt\");\n";
    StyleParser2 parser(&source);
    parser.processString("@import url(\"Base.txt\");\n@import url(\"Skin.txt\");\nTop { c: $c; }\n");
    EXPECT_EQ(source.requests, (std::vector<std::string>{"Base.txt", "Skin.txt"}));
    EXPECT_EQ(StyleTest::describeRules(parser),
              (std::vector<std::string>{"Base { a: int 1; }", "Top { c: color 0xFF010203; }"}));
    EXPECT_EQ(sheetsOf(parser), (std::vector<std::string>{"Base.txt", "(StyleParser2::processString)"}));
    EXPECT_EQ(StyleTest::messagesOf(parser, "Base.txt"),
              (std::vector<std::string>{"3: PARSER ERROR at line 3: recursive import of stylesheet Base.txt"}));
    EXPECT_EQ(StyleTest::messagesOf(parser),
              (std::vector<std::string>{"2: PARSER ERROR at line 2: Failed to import stylesheet Skin.txt"}));
}

// An absolute name is read from disk; the source is never consulted for it.
TEST(StyleImport, AnAbsolutePathIsAFileEvenWithASource)
{
    MemorySource source;
    StyleParser2 parser(&source);
    const std::string text = "@import url(\"" + ImportDir + "sub/leaf.txt\");";
    EXPECT_TRUE(parser.processString(text.c_str()));
    EXPECT_TRUE(source.requests.empty());
    EXPECT_FALSE(parser.hasErrors());
    EXPECT_EQ(StyleTest::describeRules(parser), (std::vector<std::string>{"Leaf { a: int 1; }"}));
}

TEST(StyleImport, AnImportInAnUnsupportedEncodingFails)
{
    MemorySource source;
    // The explicit length of 8 is needed because the text holds NUL bytes, which would end a plain
    // literal early.
    source.sheets["Wide.txt"] = std::string("\xFF\xFE" "A\0{\0}\0", 8);
    StyleParser2 parser(&source);
    parser.processString("@import url(\"Wide.txt\");\nAfter { a: 1; }");
    EXPECT_EQ(StyleTest::messagesOf(parser, "Wide.txt"), (std::vector<std::string>{"0: Unsupported buffer encoding"}));
    EXPECT_EQ(StyleTest::messagesOf(parser),
              (std::vector<std::string>{"1: PARSER ERROR at line 1: Failed to import stylesheet Wide.txt"}));
    EXPECT_EQ(StyleTest::describeRules(parser), (std::vector<std::string>{"After { a: int 1; }"}));
}

// Every sheet imports a new one: the chain must end without exhausting the stack.
class EndlessSource : public IStylesheetSource {
public:
    // Each request answers with a sheet that imports its own name plus "x", so n, nx, nxx and so
    // on. A deque keeps earlier strings at their addresses on push_back, in case a stream still
    // refers to one.
    std::shared_ptr<GP::Stream> getStylesheetStream(const std::string& name) override
    {
        texts.push_back("@import url(\"" + name + "x\");\nR { a: 1; }\n");
        return std::make_shared<StyleTest::BytesStream>(texts.back());
    }
    std::deque<std::string> texts;
};

TEST(StyleImport, NestingIsBounded)
{
    EndlessSource source;
    StyleParser2 parser(&source);
    parser.processString("@import url(\"n\");");
    // The source is asked exactly kMaxImportDepth times and each sheet adds one R rule. If the
    // bound were 3, the parser would read n, nx and nxx, and nxx's import of nxxx would fail as
    // the only error.
    EXPECT_EQ(source.texts.size(), std::size_t(StyleParser2::kMaxImportDepth));
    EXPECT_EQ(parser.rules().size(), std::size_t(StyleParser2::kMaxImportDepth));
    const std::string deepest = "n" + std::string(StyleParser2::kMaxImportDepth - 1, 'x');
    EXPECT_EQ(StyleTest::messagesOf(parser, deepest),
              (std::vector<std::string>{"1: PARSER ERROR at line 1: Failed to import stylesheet " + deepest + "x"}));
    EXPECT_EQ(parser.errorCount(), 1u);
}

} // namespace
} // namespace VQ::VWL
