// Ctrl-C at the command-line updater, as a user sends it: a real signal to
// the program, on the virtual device in real time.
#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"
#include "VQ/TestSupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

namespace VQ::MQ4DUO::Testing {
namespace {

using namespace std::chrono_literals;
using TestSupport::runChild;

// Sends signalNumber once the program has printed text.
TestSupport::tOnOutput signalWhenPrinted(std::string text, int signalNumber)
{
    return [text, signalNumber, sent = false](pid_t child, const std::string& output) mutable {
        if (!sent && output.find(text) != std::string::npos) {
            kill(child, signalNumber);
            sent = true;
        }
    };
}

// During the download the first Ctrl-C only warns; the second ends the
// download between two blocks and leaves the device in DFU mode.
TEST(StopSignal, TheSecondSignalInTheDownloadEndsItBetweenBlocks)
{
    // Each block keeps the device busy for 5 s: the signals come while one is on its way.
    auto first = signalWhenPrinted("on the update thread", SIGINT);
    auto second = signalWhenPrinted("Signal again to stop the download", SIGINT);
    const auto run = runChild({MQ4DUO_CLI_PROGRAM, "--virtual", "--fault", "slow-poll"}, 120s,
                              [&](pid_t child, const std::string& output) {
                                  first(child, output);
                                  second(child, output);
                              });
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, CLI::exitStopped) << run.output;
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_NE(run.output.find("result -3"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("rests in DFU mode, idle"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("run the updater again"), std::string::npos) << run.output;
}

TEST(StopSignal, OneSignalInTheDownloadOnlyWarns)
{
    const auto run = runChild({MQ4DUO_CLI_PROGRAM, "--virtual"}, 120s,
                              signalWhenPrinted("on the update thread", SIGINT));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, CLI::exitUpdated) << run.output;
    EXPECT_NE(run.output.find("stopping now leaves the device in update mode"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("back with revision 0.2.9"), std::string::npos) << run.output;
}

TEST(StopSignal, ASecondSignalEndsTheProgramAtOnce)
{
    // The second after the program has taken the first (two pending ones would merge).
    auto first = signalWhenPrinted("detaching into DFU mode", SIGTERM);
    auto second = signalWhenPrinted("stopping:", SIGTERM);
    const auto run = runChild({MQ4DUO_CLI_PROGRAM, "--virtual"}, 120s,
                              [&](pid_t child, const std::string& output) {
                                  first(child, output);
                                  second(child, output);
                              });
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.endSignal, SIGTERM) << run.output;
    EXPECT_EQ(run.output.find("time per phase"), std::string::npos) << "it did not go on: " << run.output;
}

} // namespace
} // namespace VQ::MQ4DUO::Testing
