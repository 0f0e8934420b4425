// mq4duo-cli as a user or a script starts it: the real program on the virtual
// devices, its exit codes, its JSON Lines read by another program's parser,
// and the question that only a person at a terminal gets.
#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"
#include "VQ/TestSupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace VQ::MQ4DUO::Testing {
namespace {

using namespace std::chrono_literals;
using TestSupport::runChild;

// The path of the program under test, supplied at build time through the MQ4DUO_CLI_PROGRAM macro.
const std::string kProgram = MQ4DUO_CLI_PROGRAM;

// One command line: the arguments after the program name, the expected exit code, and texts that
// must each appear somewhere in the output.
struct tCliCase {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> printed;
};

// Names each parameter in gtest messages by its arguments instead of the record's bytes.
void PrintTo(const tCliCase& c, std::ostream* out)
{
    for (const std::string& arg : c.args)
        *out << arg << " ";
}

class CliProgram : public ::testing::TestWithParam<tCliCase> {};

TEST_P(CliProgram, EndsWithItsExitCodeAndSaysWhy)
{
    const tCliCase& c = GetParam();
    std::vector<std::string> argv{kProgram};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Each case runs the real program as a child process with a limit of 120 seconds.
    const auto run = runChild(argv, 120s);
    // ASSERT ends the case if the program could not start, so the checks below never look at an
    // empty run.
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    // Each text is searched for anywhere in the output, in no particular order, so one case can
    // check several lines.
    for (const std::string& text : c.printed)
        EXPECT_NE(run.output.find(text), std::string::npos) << "missing \"" << text << "\" in\n" << run.output;
}

// The --list lines are matched with their exact column spacing, so any change to the table layout
// breaks those cases.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CliProgram,
    ::testing::Values(
        tCliCase{{"--version"}, CLI::exitUpdated, {"mq4duo-cli 3.22.1", "embedded firmware 0.2.9"}},
        tCliCase{{"--bogus"}, CLI::exitUsage, {"unknown argument '--bogus'", "--help"}},
        tCliCase{{"--virtual", "--list"}, CLI::exitUpdated, {"1-4          normal  MQ4D-000123      0.2.8     yes     ok"}},
        tCliCase{{"--virtual", "--fault", "absent", "--list"}, CLI::exitNoDevice, {"no device found"}},
        tCliCase{{"--virtual", "--fault", "no-permission", "--list"}, CLI::exitUpdated, {"1-4", "no permission"}},
        // Every device in the way is named, not only the first.
        tCliCase{{"--virtual", "--virtual-devices", "2", "--fault", "held-by-another-program", "--list"},
                 CLI::exitUpdated,
                 {"1-4          normal  -                -         ?       in use by another program",
                  "1-5          normal  -                -         ?       in use by another program"}},
        tCliCase{{"--virtual", "--check"}, CLI::exitUpdateAvailable, {"an update from 0.2.8 to 0.2.9 is available"}},
        tCliCase{{"--virtual", "--fault", "held-by-another-program", "--check"}, CLI::exitDeviceBusy,
                 {"in use by another program"}},
        tCliCase{{"--virtual", "--fault", "no-permission", "--json"}, CLI::exitNoPermission,
                 {R"({"event":"result","exit_code":8,"end":"no-permission","serial":"","revision":"-"})",
                  "may not open it", "udev rule"}},
        tCliCase{{"--virtual", "--virtual-devices", "2"}, CLI::exitUsage,
                 {"MQ4D-000123", "MQ4D-000124", "choose one with --serial S, or update all with --all"}},
        tCliCase{{"--virtual", "--virtual-devices", "2", "--serial", "MQ4D-000999"}, CLI::exitNoDevice,
                 {"no device found"}}));

// Every line on standard output is one JSON object for python3's parser; two
// devices are updated one after another, each with its own result.
TEST(CliProgram, JsonLinesCarryEachDeviceToItsResult)
{
    // A Python script that raises an error on any line that is not JSON. It prints one summary
    // line for each device and result event, then the sorted set of the event kinds it saw.
    const std::string reader =
        "import json, sys\n"
        "kinds = set()\n"
        "for line in sys.stdin:\n"
        "    event = json.loads(line)\n"
        "    kinds.add(event['event'])\n"
        "    if event['event'] == 'device':\n"
        "        print('device', event['location'], event['serial'])\n"
        "    if event['event'] == 'result':\n"
        "        print('result', event['serial'], event['exit_code'], event['end'], event['revision'])\n"
        "print('kinds', ' '.join(sorted(kinds)))\n";
    // pipefail makes the pipeline fail if either the program or python3 fails. stderr is
    // discarded, so only standard output reaches the parser, and python3 -c runs the script that
    // bash receives as $0.
    const std::string command = "set -o pipefail; '" + kProgram +
                                "' --virtual --virtual-devices 2 --instant-device --all --json"
                                " --reconnect-searches 30 2>/dev/null | python3 -c \"$0\"";
    // The script is the argument after the command string, so bash binds it to $0.
    const auto run = runChild({"bash", "-c", command, reader}, 180s);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("result MQ4D-000123 0 updated 0.2.9\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("result MQ4D-000124 0 updated 0.2.9\n"), std::string::npos) << run.output;
    // Exactly these four kinds must appear, so any added or missing event kind changes this line.
    EXPECT_NE(run.output.find("kinds device phase progress result\n"), std::string::npos) << run.output;
    // The second virtual device sits at location 1-5, next to the first at 1-4.
    EXPECT_NE(run.output.find("device 1-5 MQ4D-000124\n"), std::string::npos) << run.output;
}

// On a terminal (script gives the program one) a "no" leaves the device
// alone; without a terminal the same command line updates without asking.
TEST(CliProgram, AsksOnlyOnATerminal)
{
    // script runs the program on a pseudo-terminal and sends its log to /dev/null, and printf
    // feeds the 'n' answer to the question.
    const std::string command =
        "printf 'n\\n' | script -qec \"'" + kProgram + "' --virtual --instant-device\" /dev/null";
    const auto asked = runChild({"bash", "-c", command}, 60s);
    ASSERT_TRUE(asked.started);
    // Declining the question ends with the update-available code.
    EXPECT_EQ(asked.exitCode, CLI::exitUpdateAvailable) << asked.output;
    EXPECT_NE(asked.output.find("from 0.2.8 to 0.2.9? Do not unplug it during the update. [y/N]"), std::string::npos)
        << asked.output;
    EXPECT_NE(asked.output.find("not updated"), std::string::npos) << asked.output;

    // Standard input from /dev/null is not a terminal, so the same options update without asking.
    const auto piped = runChild({"bash", "-c", "'" + kProgram + "' --virtual --instant-device </dev/null"}, 60s);
    EXPECT_EQ(piped.exitCode, CLI::exitUpdated) << piped.output;
    EXPECT_EQ(piped.output.find("[y/N]"), std::string::npos) << piped.output;
}

} // namespace
} // namespace VQ::MQ4DUO::Testing
