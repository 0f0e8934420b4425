// The clipboard against another program (xclip) on an X server of the
// test's own: the probe window copies and pastes on key presses, xclip
// takes the other side in its own process.
#include "window/RealWindowSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace VQ::UIA {
namespace {

using namespace std::chrono_literals;
using Test::ProbeProcess;
using Test::XvfbServer;

// A file that cannot be opened reads as an empty string, so a missing output fails the comparison
// instead of throwing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the bytes are flushed and the file is closed before the next
// statement runs.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each test gets its own X server, built before SetUp as the xvfb member. It also gets a scratch
// directory and a probe whose text, file-list and paste files live in that directory.
class ClipboardX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
        // The directory is named after the process id, so every test of one run uses the same
        // path; TearDown removes it so no earlier file survives into the next test.
        dir = ::testing::TempDir() + "clipboard-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        // The tests write in.txt and files.txt just before each key press, so these files need not
        // exist when the probe starts.
        probe = std::make_unique<ProbeProcess>(
            std::vector<std::string>{UIA_DRAGDROP_PROBE, "--text", file("in.txt"), "--files", file("files.txt"),
                                     "--out", file("out.txt")},
            std::vector<std::string>{"DISPLAY=" + xvfb.display(), "SDL_VIDEODRIVER=x11"});
        ASSERT_TRUE(probe->waitForLine("ready"));
        window = UIA::Test::visibleWindowOf(xvfb.display(), probe->pid(), "Drag Probe");
        ASSERT_FALSE(window.empty());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string run(const std::string& command) { return VQ::UIA::Test::runOnDisplay(xvfb.display(), command); }

    // Presses the key in the probe window and waits for its answer line.
    std::string press(const std::string& key)
    {
        // Only lines after this count are searched, so an answer to an earlier press is never
        // taken for this one.
        const std::size_t before = probe->lines().size();
        run("xdotool key --window " + window + " " + key);
        // On timeout it returns "no answer", which no expectation matches, so a silent probe fails
        // the check instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto lines = probe->lines();
            for (std::size_t i = before; i < lines.size(); ++i)
                if (lines[i].starts_with("copied") || lines[i].starts_with("pasted"))
                    return lines[i];
            std::this_thread::sleep_for(20ms);
        }
        return "no answer";
    }

    // xclip as the clipboard's owner, in the foreground so that its process
    // id is the owner's.
    std::unique_ptr<ProbeProcess> xclipOffering(const std::string& target, const std::string& bytes)
    {
        writeFile(file("offer"), bytes);
        // -quiet keeps xclip in the foreground, so the returned process is xclip itself and its
        // pid is the one the stopped-owner test freezes.
        auto xclip = std::make_unique<ProbeProcess>(
            std::vector<std::string>{"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i",
                                     file("offer")},
            std::vector<std::string>{"DISPLAY=" + xvfb.display()});
        // Owned once the clipboard gives xclip's bytes; a check of the
        // offered targets alone would also pass while the probe still owns it.
        for (int i = 0; i < 100 && xclipReads(target) != bytes; ++i)
            std::this_thread::sleep_for(20ms);
        return xclip;
    }

    std::string xclipReads(const std::string& target)
    {
        // The target is single-quoted because text/plain;charset=utf-8 holds a semicolon the shell
        // would split on; timeout 10 bounds a read from an owner that never answers.
        run("timeout 10 xclip -selection clipboard -o -t '" + target + "' > " + file("xclip-out"));
        return readFile(file("xclip-out"));
    }

    XvfbServer xvfb;
    std::string dir;
    std::unique_ptr<ProbeProcess> probe;
    std::string window;
};

// Appends lines until the size reaches 1 << 20 = 1,048,576 bytes, so the last line overshoots
// slightly; each line names its own starting offset, so no two lines are alike.
std::string megabyteOfText()
{
    std::string text;
    while (text.size() < (1u << 20))
        text += "line " + std::to_string(text.size()) + " \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\n";
    return text;
}

const struct {
    const char* what;
    std::string text;
} kTexts[] = {
    {"ASCII", "plain text"},
    {"non-ASCII and astral", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"},
    {"1 MB, in INCR chunks", megabyteOfText()},
};

TEST_F(ClipboardX11Test, OurTextReachesAnotherProgramAsUtf8)
{
    for (const auto& c : kTexts) {
        writeFile(file("in.txt"), c.text);
        EXPECT_EQ(press("c"), "copied-text 1") << c.what;
        EXPECT_EQ(xclipReads("UTF8_STRING"), c.text) << c.what;
        EXPECT_EQ(xclipReads("text/plain;charset=utf-8"), c.text) << c.what;
    }
    // sort removes any dependence on the order in which the owner lists its targets; this runs
    // after the last copy, while the probe still owns the clipboard.
    EXPECT_EQ(run("xclip -selection clipboard -o -t TARGETS | sort | tr '\\n' ' '"),
              "TARGETS TIMESTAMP UTF8_STRING text/plain;charset=utf-8");
}

TEST_F(ClipboardX11Test, AnotherProgramsTextReachesUs)
{
    for (const auto& c : kTexts) {
        auto xclip = xclipOffering("UTF8_STRING", c.text);
        EXPECT_EQ(press("v"), "pasted-text " + std::to_string(c.text.size())) << c.what;
        EXPECT_EQ(readFile(file("out.txt")), c.text) << c.what;
    }
    // STRING is the ICCCM Latin-1 target: the 4-byte offer must arrive in out.txt as 5 bytes of
    // UTF-8, so the probe converts it rather than copying it through.
    auto latin1 = xclipOffering("STRING", "caf\xE9");
    EXPECT_EQ(press("v"), "pasted-text 5");
    EXPECT_EQ(readFile(file("out.txt")), "caf\xC3\xA9");
}

TEST_F(ClipboardX11Test, FileListsGoBothWaysAsUriLists)
{
    // These paths hold a space, a '#', a '%' and non-ASCII bytes; as expected they come back
    // percent-escaped, as file URIs with an empty host, each ended by CRLF.
    writeFile(file("files.txt"), "/tmp/a b\n/home/\xC3\xA9t\xC3\xA9/x#1.txt\n/100%\n");
    EXPECT_EQ(press("f"), "copied-files 1");
    EXPECT_EQ(xclipReads("text/uri-list"),
              "file:///tmp/a%20b\r\nfile:///home/%C3%A9t%C3%A9/x%231.txt\r\nfile:///100%25\r\n");

    // What other programs may send: comments, LF ends, other hosts, other
    // schemes, bad escapes, NULs, names that are not UTF-8.
    auto xclip = xclipOffering("text/uri-list", "# a comment\r\n"
                                                "file:///tmp/a%20b\r\n"
                                                "file://localhost/tmp/lf-ended\n"
                                                "file://elsewhere.example/etc/passwd\r\n"
                                                "https://example.com/x\r\n"
                                                "file:///tmp/bad%zz\r\n"
                                                "file:///tmp/cut%4\r\n"
                                                "file:///tmp/nul%00x\r\n"
                                                "file:///tmp/latin1-%E9\r\n"
                                                "file:///tmp/%E2%82%AC\r\n");
    // Of the ten offered lines only three become paths: the plain one, the localhost one with an
    // LF end, and the one whose escapes decode to valid UTF-8.
    EXPECT_EQ(press("g"), "pasted-files 3");
    EXPECT_EQ(readFile(file("out.txt")), "/tmp/a b\n/tmp/lf-ended\n/tmp/\xE2\x82\xAC\n");
}

TEST_F(ClipboardX11Test, AStoppedOwnerGivesNothingAndTheWindowGoesOn)
{
    auto xclip = xclipOffering("UTF8_STRING", "never sent");
    // SIGSTOP freezes xclip while it still owns the clipboard, so the probe's request is never
    // answered and the paste must give up.
    ASSERT_EQ(::kill(xclip->pid(), SIGSTOP), 0);
    EXPECT_EQ(press("v"), "pasted-nothing");
    writeFile(file("in.txt"), "after the wait");
    // A copy after the abandoned paste must still work, so the probe must not stay blocked on the
    // stopped owner.
    EXPECT_EQ(press("c"), "copied-text 1");
    EXPECT_EQ(xclipReads("UTF8_STRING"), "after the wait");
    ::kill(xclip->pid(), SIGCONT);
}

TEST_F(ClipboardX11Test, NoOwnerGivesNothing)
{
    // The test's own fresh server has no clipboard owner, so both the text paste (v) and the file
    // paste (g) find nothing.
    EXPECT_EQ(press("v"), "pasted-nothing");
    EXPECT_EQ(press("g"), "pasted-nothing");
}

} // namespace
} // namespace VQ::UIA
