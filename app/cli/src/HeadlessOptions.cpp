#include "VQ/MQ4DUO/CLI/HeadlessOptions.h"

#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"

#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace VQ::MQ4DUO::CLI {

namespace {

constexpr int kMostSearches = 100000;

std::optional<int> parseCount(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMostSearches)
        return std::nullopt;
    return value;
}

// The value of an option that takes one; advances i past it.
std::optional<std::string_view> valueOf(std::span<const std::string_view> args, std::size_t& i)
{
    if (i + 1 >= args.size())
        return std::nullopt;
    return args[++i];
}

} // namespace

std::optional<tHeadlessOptions> parseHeadlessOptions(std::span<const std::string_view> args, std::string& error)
{
    tHeadlessOptions options;
    bool faultGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--virtual") {
            options.virtualDevice = true;
        } else if (arg == "--instant-device") {
            options.instantDevice = true;
        } else if (arg == "--fault") {
            const auto name = valueOf(args, i);
            if (!name || !VirtualDevice::faultsNamed(*name)) {
                error = fmt::format("unknown fault '{}'", name.value_or(""));
                return std::nullopt;
            }
            options.fault = std::string(*name);
            faultGiven = true;
        } else if (arg == "--reconnect-searches") {
            const auto text = valueOf(args, i);
            const auto count = text ? parseCount(*text) : std::nullopt;
            if (!count) {
                error = fmt::format("--reconnect-searches needs a count from 1 to {}", kMostSearches);
                return std::nullopt;
            }
            options.reconnectSearches = *count;
        } else {
            error = fmt::format("unknown argument '{}'", arg);
            return std::nullopt;
        }
    }
    if ((faultGiven || options.instantDevice) && !options.virtualDevice && !options.help) {
        error = "--fault and --instant-device need --virtual";
        return std::nullopt;
    }
    return options;
}

std::string headlessUsage(std::string_view program)
{
    std::string usage = fmt::format(
        "usage: {} [--virtual [--fault NAME] [--instant-device]] [--reconnect-searches N]\n"
        "\n"
        "Updates a connected Mixora Q4 Duo to the embedded firmware 0.2.9 without a window,\n"
        "printing each step and the time spent in each phase.\n"
        "\n"
        "  --virtual               use the virtual device on a simulated bus (real time)\n"
        "                          instead of USB through libusb\n"
        "  --fault NAME            make the virtual device misbehave (see below)\n"
        "  --instant-device        the virtual device takes no time of its own (no busy time per\n"
        "                          block, no manifestation time, immediate re-enumeration)\n"
        "  --reconnect-searches N  searches, one a second, for the restarted device (default 300)\n"
        "\n"
        "Exit codes:\n",
        program);
    for (const auto& [code, meaning] : exitCodeMeanings())
        usage += fmt::format("  {}  {}\n", code, meaning);
    usage += "\nFaults of the virtual device:\n";
    std::size_t nameWidth = 0;
    for (const auto& fault : VirtualDevice::namedFaults())
        nameWidth = std::max(nameWidth, std::string_view(fault.name).size());
    for (const auto& fault : VirtualDevice::namedFaults())
        usage += fmt::format("  {:<{}}  {}\n", fault.name, nameWidth, fault.description);
    return usage;
}

} // namespace VQ::MQ4DUO::CLI
