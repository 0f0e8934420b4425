#pragma once
// The demonstration's command line: how the virtual device starts.
#include "VQ/VirtualDevice/VirtualQ4DuoFaults.h"

#include <optional>
#include <string>
#include <vector>

namespace VQ::MQ4DUO::Demo {

struct tDemoOptions {
    VirtualDevice::VirtualQ4DuoFaults faults;
    bool unplugged = false;
    bool upToDate = false; // installed firmware 0.2.9 instead of 0.2.8
    // Its own single-instance name, for several demonstrations side by side.
    std::string instanceId;
    bool help = false;
};

// None, with the reason in error, for an unknown option or fault.
std::optional<tDemoOptions> parseDemoOptions(const std::vector<std::string>& arguments, std::string& error);
std::string demoUsage(const std::string& program);

} // namespace VQ::MQ4DUO::Demo
