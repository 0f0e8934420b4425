// mq4duo-headless: the whole update without a window, step by step.
#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"
#include "VQ/MQ4DUO/CLI/HeadlessOptions.h"
#include "VQ/MQ4DUO/CLI/RunHeadless.h"
#include "VQ/MQ4DUO/CLI/StopSignals.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    using namespace VQ::MQ4DUO::CLI;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    const auto options = parseHeadlessOptions(args, error);
    if (!options) {
        std::cerr << "mq4duo-headless: " << error << "\n"
                  << "mq4duo-headless --help lists the options, the faults and the exit codes\n";
        return exitUsage;
    }
    if (options->help) {
        std::cout << headlessUsage("mq4duo-headless");
        return 0;
    }
    installStopSignals();
    return runHeadless(*options, std::cout);
}
