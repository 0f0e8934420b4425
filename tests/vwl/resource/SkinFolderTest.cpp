// The skin folder for real: a copy of the probe program with "skin" beside it
// and/or in its working directory, run as a process of its own.
#include "VQ/TestSupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace VQ::VWL {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary root holding bin/ with its own copy of the probe and work/ as
// the directory the probe runs in. Tests then build a skin folder beside the program (bin/skin),
// in the working directory (work/skin), or both.
class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array,
        // and the created name is read back from it.
        char pattern[] = "/tmp/vwl-skin-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "bin");
        fs::create_directories(root / "work");
        // Because the probe is copied into root/bin, "beside the program" means root/bin for the
        // probe, so a skin folder a test makes there is one the probe can see.
        fs::copy_file(VWL_SKIN_PROBE, root / "bin" / "probe");
    }
    // Deleting an entry needs permission only on its directory, so files set to no permissions and
    // the FIFO made by the tests are removed as well.
    void TearDown() override { fs::remove_all(root); }

    static void write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the probe runs.
        std::ofstream(path) << text;
    }
    static void copy(const fs::path& from, const fs::path& to)
    {
        fs::create_directories(to.parent_path());
        // overwrite_existing lets a test copy over a file it already placed without copy_file
        // throwing.
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
    static fs::path fixture(const std::string& name) { return fs::path(TEST_DATA_DIR) / "pictures" / name; }

    // Runs the probe from the working directory with these arguments; a
    // wrapper (e.g. setpriv) goes in front of the program.
    std::string run(const std::string& arguments, const std::string& wrapper = "")
    {
        // The cd makes root/work the working directory that the probe searches for a skin. exec
        // replaces the shell, so the exit code and the timeout belong to the probe. Only the two
        // paths are single-quoted. The arguments are left to the shell, which splits them at
        // spaces and removes one level of backslashes: the source text sub\\\\inner.png is
        // sub\\inner.png in the string and reaches the probe as sub\inner.png.
        const std::string command = "cd '" + (root / "work").string() + "' && exec " + wrapper + " '" +
                                    (root / "bin" / "probe").string() + "' " + arguments;
        const auto result = TestSupport::runChild({"/bin/sh", "-c", command}, std::chrono::seconds(20));
        // EXPECT rather than ASSERT lets the caller still get the output, and each failure prints
        // it.
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    // rfind(start, 0) only tests position 0, so this returns the first line that begins with
    // start. When there is none, the placeholder text cannot equal an expected line and shows in
    // the failure which prefix was absent.
    static std::string line(const std::string& output, const std::string& start)
    {
        std::istringstream in(output);
        std::string l;
        while (std::getline(in, l))
            if (l.rfind(start, 0) == 0)
                return l;
        return "(no line " + start + ")";
    }
    static int count(const std::string& output, const std::string& text)
    {
        int n = 0;
        // Searching again from pos + 1 counts every occurrence anywhere in the output, overlapping
        // ones included, not just at line starts.
        for (auto pos = output.find(text); pos != std::string::npos; pos = output.find(text, pos + 1))
            ++n;
        return n;
    }
    static int fontWidth(const std::string& fontLine)
    {
        const auto at = fontLine.find("width=");
        // atoi reads the digits after the six characters of "width=", so a line containing
        // width=37 gives 37. -1 marks a line without the key, such as the placeholder from line().
        return at == std::string::npos ? -1 : std::atoi(fontLine.c_str() + at + 6);
    }

    fs::path root;
};

TEST_F(SkinFolder, FilesBesideTheProgramOverrideTheEmbeddedOnes)
{
    const fs::path skin = root / "bin" / "skin";
    write(skin / "stylesheets" / "FirmwareUpdaterStyles.txt", "Label { width: 61; } Button { background-color: #123456; }");
    copy(fixture("frames.png"), skin / "pictures" / "sub" / "inner.png");
    // The regular font face is stored in the skin under the same odd name the font: request asks
    // for.
    copy(fs::path(RESOURCES_DIR) / "fonts" / "OpenSans-Regular.ttf", skin / "fonts" / "ravev.ode");

    const std::string out =
        run("--skin stylesheet:FirmwareUpdaterStyles.txt picture:sub/inner.png picture:sub\\\\inner.png "
            "font:ravev.ode fontid:1");
    // With --skin and a bin/skin folder, the probe reports mode 2 and that folder's path.
    EXPECT_EQ(line(out, "mode"), "mode 2 skin=" + skin.string() + " notfound=0");
    EXPECT_EQ(line(out, "stylesheet"), "stylesheet FirmwareUpdaterStyles.txt ok=1 label-width=61 button-background=FF123456");
    EXPECT_EQ(line(out, "picture sub/"), "picture sub/inner.png 12x30");
    // A backslash-separated name reaches the same file in the skin's subfolder as the
    // slash-separated one.
    EXPECT_EQ(line(out, "picture sub\\"), "picture sub\\inner.png 12x30");
    // The skin's font file is the regular face, which is also embedded as id 1.
    EXPECT_EQ(fontWidth(line(out, "font ")), fontWidth(line(out, "fontid")));
    // No message lines means every request was answered without a not-found report.
    EXPECT_EQ(count(out, "message"), 0) << out;

    // Without the switch the same program reads only the embedded resources.
    const std::string off = run("stylesheet:FirmwareUpdaterStyles.txt font:ravev.ode fontid:1");
    EXPECT_EQ(line(off, "mode"), "mode 1 skin= notfound=0");
    EXPECT_EQ(line(off, "stylesheet").find("label-width=61"), std::string::npos) << off;
    EXPECT_NE(line(off, "stylesheet").find("ok=1"), std::string::npos) << off;
    // Here the font named ravev.ode measures differently from the id-1 face, so it is not the
    // skin's copy.
    EXPECT_NE(fontWidth(line(off, "font ")), fontWidth(line(off, "fontid")));
}

// The skin holds only a picture. The stylesheet and font requests fall back to the program, and
// only absent.txt, found in neither place, produces a message naming the path it would have had in
// the skin.
TEST_F(SkinFolder, WhatTheSkinLacksComesFromTheProgramAndOnlyBothMissingIsReported)
{
    const fs::path skin = root / "bin" / "skin";
    copy(fixture("plain.png"), skin / "pictures" / "plain.png");
    const std::string out = run("--skin stylesheet:FirmwareUpdaterStyles.txt font:ravev.ode stylesheet:absent.txt");
    EXPECT_NE(line(out, "stylesheet FirmwareUpdaterStyles.txt").find("ok=1"), std::string::npos) << out;
    // A width above 20 is taken as evidence that a real font was loaded from the embedded
    // resources.
    EXPECT_GT(fontWidth(line(out, "font ")), 20);
    EXPECT_EQ(count(out, "message"), 1) << out;
    EXPECT_EQ(line(out, "message"), "message VWL::ManagerContainer::getResourceStream - can't find resource: " +
                                        (skin / "stylesheets" / "absent.txt").string());
}

// Precedence is traced in three runs: only work/skin exists, so it is used; then bin/skin is added
// and wins; then both are removed.
TEST_F(SkinFolder, WorkingDirectoryIsSecondToTheProgramsFolder)
{
    write(root / "work" / "skin" / "stylesheets" / "s.txt", "Label { width: 62; }");
    std::string out = run("--skin stylesheet:s.txt");
    EXPECT_EQ(line(out, "mode"), "mode 2 skin=" + (root / "work" / "skin").string() + " notfound=0");
    EXPECT_NE(line(out, "stylesheet").find("label-width=62"), std::string::npos) << out;

    write(root / "bin" / "skin" / "stylesheets" / "s.txt", "Label { width: 61; }");
    out = run("--skin stylesheet:s.txt");
    EXPECT_NE(line(out, "stylesheet").find("label-width=61"), std::string::npos) << out;

    fs::remove_all(root / "bin" / "skin");
    fs::remove_all(root / "work" / "skin");
    out = run("--skin stylesheet:FirmwareUpdaterStyles.txt");
    // --skin with no folder in either place drops to mode 1 and reports notfound=1.
    EXPECT_EQ(line(out, "mode"), "mode 1 skin= notfound=1");
}

TEST_F(SkinFolder, NamesStayInsideTheFolderAndOnlyRegularFilesOpen)
{
    const fs::path skin = root / "bin" / "skin";
    copy(fixture("plain.png"), skin / "pictures" / "plain.png");
    // secret.png sits in bin, outside the skin, but ../../secret.png from skin/pictures would
    // reach it.
    copy(fixture("frames.png"), root / "bin" / "secret.png");
    fs::create_directories(skin / "pictures" / "folder.png");
    fs::create_directories(skin / "stylesheets");
    // Opening a FIFO for reading can block while it has no writer; the 20-second limit in run
    // turns such a hang into a failure instead of a stuck test.
    ASSERT_EQ(mkfifo((skin / "stylesheets" / "fifo.txt").c_str(), 0600), 0);
    const std::string absolute = (root / "bin" / "secret.png").string();
    const std::string out = run("--skin picture:plain.png picture:../../secret.png picture:" + absolute +
                                " picture:folder.png stylesheet:fifo.txt");
    EXPECT_EQ(line(out, "picture plain"), "picture plain.png 10x6");
    EXPECT_EQ(line(out, "picture ../"), "picture ../../secret.png none");
    EXPECT_EQ(line(out, "picture /"), "picture " + absolute + " none");
    EXPECT_EQ(line(out, "picture folder"), "picture folder.png none");
    EXPECT_NE(line(out, "stylesheet fifo").find("ok=0"), std::string::npos) << out;
    // Four messages, one for each rejected name: the parent-relative path, the absolute path, the
    // directory, and the FIFO. The FIFO also gets ok=0 because the program has no fifo.txt to fall
    // back on.
    EXPECT_EQ(count(out, "message"), 4) << out;
}

// Root reads any file: as root the probe runs without the capabilities that
// bypass file modes, as a normal user's program would.
TEST_F(SkinFolder, UnreadableFilesCountAsMissing)
{
    const fs::path skin = root / "bin" / "skin";
    write(skin / "stylesheets" / "FirmwareUpdaterStyles.txt", "Label { width: 61; }");
    copy(fixture("plain.png"), skin / "pictures" / "plain.png");
    fs::permissions(skin / "stylesheets" / "FirmwareUpdaterStyles.txt", fs::perms::none);
    fs::permissions(skin / "pictures" / "plain.png", fs::perms::none);

    // As root, setpriv drops the two capabilities from the bounding set before exec, so the probe
    // is refused by the mode bits. "--" ends setpriv's own options.
    const std::string out = run("--skin stylesheet:FirmwareUpdaterStyles.txt picture:plain.png",
                                geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search --" : "");
    // The embedded stylesheet stands in for the unreadable one; the picture has none.
    EXPECT_NE(line(out, "stylesheet").find("ok=1"), std::string::npos) << out;
    // The rule from the unreadable file is absent, which shows the ok=1 stylesheet is the embedded
    // one.
    EXPECT_EQ(line(out, "stylesheet").find("label-width=61"), std::string::npos) << out;
    EXPECT_EQ(line(out, "picture plain"), "picture plain.png none");
    // The first message names the picture, so the unreadable stylesheet, which had a fallback, was
    // not reported ahead of it.
    EXPECT_EQ(line(out, "message"), "message VWL::ManagerContainer::getResourceStream - can't find resource: " +
                                        (skin / "pictures" / "plain.png").string());
}

} // namespace
} // namespace VQ::VWL
