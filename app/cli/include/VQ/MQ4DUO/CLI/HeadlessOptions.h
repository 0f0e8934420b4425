#pragma once
// The command line of mq4duo-cli.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace VQ::MQ4DUO::CLI {

struct tHeadlessOptions {
    bool help = false;
    bool version = false;
    bool list = false;           // show the connected devices, change nothing
    bool check = false;          // exit 0 when current, 10 when an update is available
    std::string serial;          // empty: the one device connected
    bool all = false;            // every connected device, one after another
    bool yes = false;            // no question before updating
    bool json = false;           // JSON Lines on standard output
    bool virtualDevice = false;
    std::string fault = "none";  // a name of the virtual device's fault catalog
    int virtualDevices = 1;      // for testing several devices
    bool instantDevice = false;  // the virtual device takes no time of its own
    int reconnectSearches = 300; // one a second, as the wizard does before it asks
};

// Nothing, with error set, when the arguments (without the program name) are
// not understood.
std::optional<tHeadlessOptions> parseHeadlessOptions(std::span<const std::string_view> args, std::string& error);

std::string headlessUsage(std::string_view program);

} // namespace VQ::MQ4DUO::CLI
