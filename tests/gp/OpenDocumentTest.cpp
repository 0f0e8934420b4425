/*
 * Runs openDocument against a shell script named xdg-open, placed in a private directory that the
 * fixture makes the whole of PATH. The script writes its argument count and arguments to a
 * temporary file and then moves it to its final name. The test polls for that name, so it never
 * reads a half-written file. ScopedEnvironment puts PATH back after the test, and TearDown deletes
 * the directory.
 */
#include "VQ/GP/OpenDocument.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace VQ::GP {
namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnvironment;

class OpenDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directories.
        bin = fs::path(testing::TempDir()) / ("open-document-" + std::to_string(getpid()));
        fs::remove_all(bin);
        fs::create_directories(bin);
        // PATH holds only this directory, so no handler from the system can be found.
        env.set("PATH", bin.string());
    }
    void TearDown() override { fs::remove_all(bin); }

    // A stand-in handler that records its arguments, one per line.
    void installHandler()
    {
        const fs::path script = bin / "xdg-open";
        // The first output line is $#, the argument count; then each argument follows on its own
        // line.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << (bin / "args.tmp").string()
                              << "'\n/bin/mv '" << (bin / "args.tmp").string() << "' '" << (bin / "args").string()
                              << "'\n";
        // The script must be executable to be found through PATH.
        fs::permissions(script, fs::perms::owner_all);
    }

    std::string waitForArguments()
    {
        // The handler runs detached; give it ample time on a loaded machine.
        for (int i = 0; i < 1000 && !fs::exists(bin / "args"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // If the file never appeared, the stream fails and the empty result fails the comparison.
        std::ifstream in(bin / "args");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path bin;
    ScopedEnvironment env;
};

TEST_F(OpenDocumentTest, HandsTheTextToTheHandlerAsOneArgument)
{
    installHandler();
    ASSERT_TRUE(openDocument("https://example.com/a b?x=1&y=$(reboot);"));
    // A count of 1 and the text unchanged show that the spaces, the ampersand and the $(...)
    // reached the handler as one argument, without splitting or command substitution.
    EXPECT_EQ(waitForArguments(), "1\nhttps://example.com/a b?x=1&y=$(reboot);\n");
}

TEST_F(OpenDocumentTest, NullTextOrMissingHandlerFails)
{
    EXPECT_FALSE(openDocument(nullptr));
    EXPECT_FALSE(openDocument("https://example.com")); // PATH holds no handler
}

} // namespace
} // namespace VQ::GP
