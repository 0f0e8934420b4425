/*
 * Turns the demonstration's argument vector into tDemoOptions and builds its usage text. Parsing
 * skips the program name and walks the arguments once. It stops at the first unknown option or
 * fault and leaves a message in error. The usage text lists every fault from the catalog, with the
 * names padded into one column.
 */
#include "DemoOptions.h"

#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <algorithm>

namespace VQ::MQ4DUO::Demo {

// Later arguments win: a second --fault replaces the faults of the first. The flags can only be
// switched on. With help set, options are still returned, and the caller decides what to do.
std::optional<tDemoOptions> parseDemoOptions(const std::vector<std::string>& arguments, std::string& error)
{
    tDemoOptions options;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--unplugged") {
            options.unplugged = true;
        } else if (argument == "--up-to-date") {
            options.upToDate = true;
        } else if (argument == "--instance" && i + 1 < arguments.size()) {
            options.instanceId = arguments[++i];
        } else if (argument == "--fault") {
            // When --fault is the last argument, faults stays empty and the error reads "unknown
            // fault ''".
            const auto faults = i + 1 < arguments.size() ? VirtualDevice::faultsNamed(arguments[i + 1]) : std::nullopt;
            if (!faults) {
                error = "unknown fault '" + (i + 1 < arguments.size() ? arguments[i + 1] : std::string()) + "'";
                return std::nullopt;
            }
            options.faults = *faults;
            // Skips the fault name that was just consumed.
            ++i;
        } else if (i == 1 && argument.rfind("-", 0) != 0) {
            // A path or an address for a demonstration already running.
        } else {
            error = "unknown option '" + argument + "'";
            return std::nullopt;
        }
    }
    return options;
}

std::string demoUsage(const std::string& program)
{
    std::string usage = "usage: " + program + " [PATH-OR-ADDRESS] [--fault NAME] [--unplugged] [--up-to-date] [--instance NAME]\n"
                        "The updater's window on a virtual Mixora Q4 Duo (healthy, firmware 0.2.8).\n"
                        "  --fault NAME   make the virtual device misbehave (below)\n"
                        "  --unplugged    start with the device unplugged\n"
                        "  --up-to-date   start with firmware 0.2.9 installed\n"
                        "  --instance NAME  another single-instance name, to run demonstrations side by side\n"
                        "Commands on standard input, one a line:\n"
                        "  plug           plug the device in (normal operation)\n"
                        "  plug dfu       plug it in in DFU mode\n"
                        "  unplug         pull the cable\n"
                        "  fault NAME     switch to another fault (\"fault none\": healthy)\n"
                        "Faults:\n";
    // If the names are 4 and 9 characters long, both are padded to 9, so every description starts
    // in the same column.
    std::size_t width = 0;
    for (const auto& fault : VirtualDevice::namedFaults())
        width = std::max(width, fault.name.size());
    for (const auto& fault : VirtualDevice::namedFaults()) {
        std::string name(fault.name);
        name.resize(width, ' ');
        usage += "  " + name + "  " + std::string(fault.description) + "\n";
    }
    return usage;
}

} // namespace VQ::MQ4DUO::Demo
