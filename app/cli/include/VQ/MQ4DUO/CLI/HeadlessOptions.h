#pragma once
// The command line of the headless updater.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace VQ::MQ4DUO::CLI {

struct tHeadlessOptions {
    bool help = false;
    bool virtualDevice = false;
    std::string fault = "none";  // a name of the virtual device's fault catalog
    bool instantDevice = false;  // the virtual device takes no time of its own
    int reconnectSearches = 300; // one a second, as the wizard does before it asks
};

// Nothing, with error set, when the arguments (without the program name) are
// not understood.
std::optional<tHeadlessOptions> parseHeadlessOptions(std::span<const std::string_view> args, std::string& error);

std::string headlessUsage(std::string_view program);

} // namespace VQ::MQ4DUO::CLI
