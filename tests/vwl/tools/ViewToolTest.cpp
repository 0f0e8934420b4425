// vwl-view off-screen, as a process: its layout dump, its PNG, and what it
// says and returns for bad command lines, trees and stylesheets.
#include "VQ/TestSupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace VQ::VWL {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ViewTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name carries the process id, so test processes running at the same time never
        // share a folder.
        folder = fs::path(::testing::TempDir()) / ("vwl-view-tool-" + std::to_string(::getpid()));
        // Leftovers from an earlier run with the same process id are cleared first, so the writes
        // below start in an empty folder.
        fs::remove_all(folder);
        fs::create_directories(folder / "skin" / "stylesheets");
        // R is fixed at 100 x 40 with 5 between children, A is fixed at 30 wide, and H is fixed at
        // 12 high, which the breadth test later contradicts; C has no rule of its own, and in the
        // dumps such widgets are 18 wide.
        write("skin/stylesheets/view.txt", "Bar#R { width: 100; height: 40; spacing: 5; background-color: #102030; }\n"
                                           "Bar#A { width: 30; }\nBar#H { height: 12; }\n");
        // The tree has one widget per line: its kind, then its id, then its options; each level of
        // nesting adds two spaces of indent.
        write("tree.txt", "Bar R dir=4096\n  Bar A\n  Label B hidden\n  Bar C\n");
    }
    void TearDown() override { fs::remove_all(folder); }

    // The name is taken relative to the test's folder. The temporary stream is flushed and closed
    // at the end of the statement, so the file is complete before vwl-view starts.
    void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }

    // vwl-view run from the test's folder, where its skin is.
    TestSupport::tChildResult view(const std::string& arguments)
    {
        // The shell changes into the folder so that relative names such as view.txt, tree.txt,
        // out.png and the skin resolve there. exec replaces the shell, so the exit code is
        // vwl-view's own. The arguments are pasted in unquoted, so the shell splits them into
        // words. The 10s bounds a run that hangs. The tests read both the dump and the error
        // messages from output.
        return TestSupport::runChild(
            {"/bin/sh", "-c", "cd '" + folder.string() + "' && exec " + std::string(VWL_VIEW) + " " + arguments},
            10s);
    }

    fs::path folder;
};

TEST_F(ViewTool, DumpsTheLayoutAndWritesThePictureAtTheScale)
{
    // Right to left: A (30) at 100 - 30 = 70; the hidden label takes no
    // room; C (18) at 70 - 5 - 18 = 47.
    const auto dump = view("--dump-layout --size 300x200 view.txt tree.txt");
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    // Each line holds the path, then x y w h, then the visible rectangle. The hidden B keeps the
    // unplaced 18 x 18 and shows a visible rectangle of 0 0 0 0.
    EXPECT_EQ(dump.output, "R 0 0 100 40 0 0 100 40\n"
                           "R/A 70 0 30 40 70 0 30 40\n"
                           "R/B 0 0 18 18 0 0 0 0\n"
                           "R/C 47 0 18 40 47 0 18 40\n");
    // The picture is the size times the scale: 50 x 20 at 1.5 gives 75 x 30 pixels.
    const auto png = view("--scale 1.5 --size 50x20 --png out.png view.txt tree.txt");
    ASSERT_EQ(png.exitCode, 0) << png.output;
    // In a PNG file, bytes 16 and 20 hold the width and the height as big-endian 32-bit numbers,
    // inside the IHDR chunk that follows the 8-byte signature.
    std::ifstream file(folder / "out.png", std::ios::binary);
    std::string header(24, '\0');
    file.read(header.data(), 24);
    // Each byte goes through uint8_t before it is widened, so a byte above 127 in a signed char
    // does not sign-extend into the higher bits.
    auto be32 = [&](int at) {
        return (std::uint32_t(std::uint8_t(header[at])) << 24) | (std::uint32_t(std::uint8_t(header[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(header[at + 2])) << 8) | std::uint32_t(std::uint8_t(header[at + 3]));
    };
    // Bytes 1 to 3 of the PNG signature are the letters PNG.
    EXPECT_EQ(header.substr(1, 3), "PNG");
    EXPECT_EQ(be32(16), 75u);
    EXPECT_EQ(be32(20), 30u);
}

TEST_F(ViewTool, StylesheetMessagesGoToStandardError)
{
    // R stacks top to bottom, and H is given the breadth function while the stylesheet also fixes
    // its height at 12. The result is a warning on standard error, and the exit code stays 0.
    write("breadth.txt", "Bar R dir=16\n  Bar H dir=1 breadth\n");
    const auto result = view("view.txt breadth.txt");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("Layout contradiction - height of Bar H is given at line"), std::string::npos)
        << result.output;
}

// One row of the bad-input table: name becomes the test's suffix, and says only has to appear
// somewhere in the output.
struct tBadCase {
    const char* name;
    const char* tree; // written to bad.txt when not empty
    const char* arguments;
    int exitCode;
    const char* says;
};

class ViewToolBadInput : public ViewTool, public ::testing::WithParamInterface<tBadCase> {};

TEST_P(ViewToolBadInput, RefusedWithAReason)
{
    const tBadCase& c = GetParam();
    // An empty tree leaves bad.txt unwritten, so those cases run against the fixture's own files
    // or against names that do not exist.
    if (*c.tree)
        write("bad.txt", c.tree);
    const auto result = view(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
}

// The table uses exit code 2 for command-line problems (an unknown option, a zero or non-numeric
// scale, a size without a height, a size of 99999 wide, a missing tree argument) and 1 for files
// that cannot be read or parsed. Tree errors name their line. Three different faults share the
// message "indent": three spaces, four spaces (two levels at once) and a second widget at the top
// level.
INSTANTIATE_TEST_SUITE_P(Table, ViewToolBadInput, ::testing::Values(
    tBadCase{"UnknownOption", "", "--bogus view.txt tree.txt", 2, "unknown option --bogus"},
    tBadCase{"ZeroScale", "", "--scale 0 view.txt tree.txt", 2, "--scale"},
    tBadCase{"NotANumberScale", "", "--scale nan view.txt tree.txt", 2, "--scale"},
    tBadCase{"HalfASize", "", "--size 10x view.txt tree.txt", 2, "--size"},
    tBadCase{"HugeSize", "", "--size 99999x10 view.txt tree.txt", 2, "--size"},
    tBadCase{"NoTree", "", "view.txt", 2, "usage: vwl-view"},
    tBadCase{"MissingTreeFile", "", "view.txt absent.txt", 1, "cannot read absent.txt"},
    tBadCase{"UnknownStylesheet", "", "nothing.txt tree.txt", 1, "cannot use the stylesheet nothing.txt"},
    tBadCase{"EmptyTree", "\n\n", "view.txt bad.txt", 1, "holds no widget"},
    tBadCase{"UnknownKind", "Bar R\n  Slider S\n", "view.txt bad.txt", 1, "line 2: unknown kind Slider"},
    tBadCase{"OddIndent", "Bar R\n   Bar S\n", "view.txt bad.txt", 1, "line 2: indent"},
    tBadCase{"TooDeep", "Bar R\n    Bar S\n", "view.txt bad.txt", 1, "line 2: indent"},
    tBadCase{"SecondRoot", "Bar R\nBar S\n", "view.txt bad.txt", 1, "line 2: indent"},
    tBadCase{"OpenQuote", "Bar R\n  Label L text=\"open\n", "view.txt bad.txt", 1, "line 2: unterminated quote"},
    tBadCase{"NoDirection", "Bar R dir=5\n", "view.txt bad.txt", 1, "line 1: not understood: dir=5"},
    tBadCase{"TextOnABar", "Bar R text=x\n", "view.txt bad.txt", 1, "line 1: not understood: text=x"},
    tBadCase{"NoId", "Bar\n", "view.txt bad.txt", 1, "line 1: a kind and an id are needed"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace VQ::VWL
