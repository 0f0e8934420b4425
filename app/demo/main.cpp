// The updater's window on the virtual device, for trying it without
// hardware: the product's module, application and wizard on a simulated bus.
#include "CommandReader.h"
#include "DemoModule.h"
#include "DemoOptions.h"
#include "VirtualDeviceBench.h"

#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/App/Framework.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Static, so that it becomes the process's module before main runs.
VQ::MQ4DUO::Demo::DemoModule g_module;

} // namespace

int main(int argc, char** argv)
{
    using namespace VQ::MQ4DUO;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::string> arguments(argv, argv + argc);
    std::string error;
    const auto options = Demo::parseDemoOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", arguments[0].c_str(), error.c_str(),
                     Demo::demoUsage(arguments[0]).c_str());
        return 2;
    }
    if (options->help) {
        std::printf("%s", Demo::demoUsage(arguments[0]).c_str());
        return 0;
    }
    if (!options->instanceId.empty()) {
        auto variant = g_module.variant();
        variant.instanceId = options->instanceId;
        g_module.setVariant(variant);
    }
    ::registerEmbeddedResources();
    // The bench outlives the module's shutdown: the logic's device lives on its bus.
    Demo::VirtualDeviceBench bench(*options);
    {
        Demo::CommandReader commands(STDIN_FILENO, [&bench](const std::string& line) {
            const std::string reply = bench.command(line);
            if (!reply.empty())
                std::printf("%s\n", reply.c_str());
        });
        VQ::UIA::frameworkMain(argc, argv);
    }
    std::printf("%s\n", bench.firmwareLine().c_str());
    return g_module.exitCode();
}
