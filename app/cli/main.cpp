// mq4duo-cli: the update without a window, for scripts, remote sessions and
// several devices at once.
#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"
#include "VQ/MQ4DUO/CLI/HeadlessOptions.h"
#include "VQ/MQ4DUO/CLI/RunHeadless.h"
#include "VQ/MQ4DUO/CLI/StopSignals.h"
#include "VQ/MQ4DUO/FirmwareImage.h"
#include "VQ/MQ4DUO/RevisionRules.h"

#include <unistd.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifndef MQ4DUO_VERSION
// Printed by --version when the build defines no version of its own.
#define MQ4DUO_VERSION "unknown"
#endif

namespace {

constexpr const char* kProgram = "mq4duo-cli";

// Only a person at a terminal is asked; a script gets no question and no update
// unless it says --yes.
bool askBeforeUpdating(std::ostream& prompt, const VQ::MQ4DUO::tDeviceDetails& device)
{
    // The question goes to the messages stream, which under --json is standard error, so standard
    // output keeps only JSON Lines.
    prompt << "Update the Mixora Q4 Duo " << device.info.serialNumber << " from " << device.installedRevision
           << " to " << device.newestRevision << "? Do not unplug it during the update. [y/N] " << std::flush;
    std::string answer;
    // End of input, such as Ctrl-D or a closed stdin, counts as a no.
    if (!std::getline(std::cin, answer))
        return false;
    // Only "y", "Y" and "yes" agree; an empty line or any other text declines, so the default is
    // to leave the device alone.
    return answer == "y" || answer == "Y" || answer == "yes";
}

} // namespace

int main(int argc, char** argv)
{
    using namespace VQ::MQ4DUO::CLI;
    // The program name is dropped because parseHeadlessOptions expects only the arguments.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    const auto options = parseHeadlessOptions(args, error);
    if (!options) {
        std::cerr << kProgram << ": " << error << "\n"
                  << kProgram << " --help lists the options, the faults and the exit codes\n";
        // A command line that is not understood exits with 2 before any device is touched.
        return exitUsage;
    }
    if (options->help) {
        std::cout << headlessUsage(kProgram);
        return 0;
    }
    if (options->version) {
        std::cout << kProgram << " " << MQ4DUO_VERSION << " (embedded firmware "
                  << VQ::MQ4DUO::newestRevisionText() << ", " << VQ::MQ4DUO::firmwareImageSize << " bytes)\n";
        return 0;
    }
    // The handlers are installed only after --help and --version, which end without touching a
    // device.
    installStopSignals();
    std::ostream& messages = options->json ? std::cerr : std::cout;
    tCliOutput output{messages, options->json ? &std::cout : nullptr, {}};
    // The question is set up only when standard input is a terminal; otherwise confirm stays empty
    // and nobody is asked.
    if (isatty(STDIN_FILENO))
        output.confirm = [&messages](const VQ::MQ4DUO::tDeviceDetails& device) {
            return askBeforeUpdating(messages, device);
        };
    return runHeadless(*options, output);
}
