/*
 * Parses the arguments in a single left-to-right pass. Flags may come in any order and may repeat;
 * an option that takes a value consumes the next argument, and when one repeats, the last value
 * wins. Only after the loop are combinations checked, and --help and --version bypass those
 * checks. headlessUsage builds the help text from a fixed format, the exit-code table and the
 * virtual device's fault catalog.
 */
#include "VQ/MQ4DUO/CLI/HeadlessOptions.h"

#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"

#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace VQ::MQ4DUO::CLI {

namespace {

// This is the upper bound for every count; parseCount refuses anything larger.
constexpr int kMostSearches = 100000;
// --virtual-devices gets this tighter bound in a second check, after parseCount.
constexpr int kMostVirtualDevices = 8;

std::optional<int> parseCount(std::string_view text)
{
    int value = 0;
    // The whole text must be digits within 1..100000. "5x" fails the end check, "0" and "-3" fail
    // the range, and a number too large for int makes from_chars report an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMostSearches)
        return std::nullopt;
    return value;
}

// The value of an option that takes one; advances i past it.
std::optional<std::string_view> valueOf(std::span<const std::string_view> args, std::size_t& i)
{
    // An option given as the last argument has no value.
    if (i + 1 >= args.size())
        return std::nullopt;
    // Increments i, so the loop's own ++i moves past the value. The next argument is taken even if
    // it looks like an option: "--serial --all" makes "--all" the serial.
    return args[++i];
}

} // namespace

std::optional<tHeadlessOptions> parseHeadlessOptions(std::span<const std::string_view> args, std::string& error)
{
    tHeadlessOptions options;
    bool faultGiven = false;
    bool countGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--all") {
            options.all = true;
        } else if (arg == "--yes" || arg == "-y") {
            options.yes = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--serial") {
            const auto serial = valueOf(args, i);
            // A missing or empty serial is refused.
            if (!serial || serial->empty()) {
                error = "--serial needs the serial number of a device (--list shows them)";
                return std::nullopt;
            }
            options.serial = std::string(*serial);
        } else if (arg == "--virtual") {
            options.virtualDevice = true;
        } else if (arg == "--instant-device") {
            options.instantDevice = true;
        } else if (arg == "--fault") {
            const auto name = valueOf(args, i);
            // The name must be in the fault catalog. A missing value reports "unknown fault ''"
            // through value_or.
            if (!name || !VirtualDevice::faultsNamed(*name)) {
                error = fmt::format("unknown fault '{}'", name.value_or(""));
                return std::nullopt;
            }
            options.fault = std::string(*name);
            faultGiven = true;
        } else if (arg == "--virtual-devices") {
            const auto text = valueOf(args, i);
            // A count can pass parseCount and still fail the cap: 9 is within 1..100000 but above
            // 8.
            const auto count = text ? parseCount(*text) : std::nullopt;
            if (!count || *count > kMostVirtualDevices) {
                error = fmt::format("--virtual-devices needs a count from 1 to {}", kMostVirtualDevices);
                return std::nullopt;
            }
            options.virtualDevices = *count;
            countGiven = true;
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
    // --help and --version return before the combination checks, so "--help --instant-device"
    // without --virtual still prints the help.
    if (options.help || options.version)
        return options;
    // faultGiven and countGiven record whether the option was given at all, because the fields
    // have defaults ("none" and 1). An explicit "--fault none" therefore still needs --virtual.
    if ((faultGiven || options.instantDevice || countGiven) && !options.virtualDevice) {
        error = "--fault, --instant-device and --virtual-devices need --virtual";
        return std::nullopt;
    }
    if (options.list && options.check) {
        error = "--list and --check exclude each other";
        return std::nullopt;
    }
    // --check with --all or with --serial is allowed; only these two pairs are refused.
    if (options.all && !options.serial.empty()) {
        error = "--serial and --all exclude each other";
        return std::nullopt;
    }
    return options;
}

std::string headlessUsage(std::string_view program)
{
    std::string usage = fmt::format(
        "usage: {} [--list | --check] [--serial S | --all] [--yes] [--json] [--virtual [--fault NAME]]\n"
        "       {} --version | --help\n"
        "\n"
        "Updates a connected Mixora Q4 Duo to the embedded firmware 0.2.9 without a window,\n"
        "printing each step and the time spent in each phase.\n"
        "\n"
        "  --list                  list the connected devices: location, mode, serial, revision,\n"
        "                          whether an update is needed, and whether this user can open it\n"
        "  --check                 change nothing: exit 0 when current, 10 when an update is available\n"
        "  --serial S              the device with serial number S (with several connected)\n"
        "  --all                   every connected device, one after another\n"
        "  --yes, -y               no question before updating (asked only on a terminal)\n"
        "  --json                  JSON Lines on standard output (device, phase, progress, result);\n"
        "                          the messages go to standard error\n"
        "  --virtual               use the virtual device on a simulated bus (real time)\n"
        "                          instead of USB through libusb: try the update without hardware\n"
        "  --fault NAME            make the virtual device misbehave (see below)\n"
        "  --version               print the version and the embedded firmware revision\n"
        "  --help, -h              this text\n"
        "\n"
        "For testing:\n"
        "  --virtual-devices N     that many virtual devices (1 to {}), serials MQ4D-000123 upwards\n"
        "  --instant-device        the virtual device takes no time of its own (no busy time per\n"
        "                          block, no manifestation time, immediate re-enumeration)\n"
        "  --reconnect-searches N  searches, one a second, for the restarted device (default 300)\n"
        "\n"
        "Exit codes:\n",
        program, program, kMostVirtualDevices);
    // The exit codes come from the same table exitCodeOf uses, with each code left-aligned in
    // three places.
    for (const auto& [code, meaning] : exitCodeMeanings())
        usage += fmt::format("  {:<3}  {}\n", code, meaning);
    usage += "\nFaults of the virtual device:\n";
    std::size_t nameWidth = 0;
    // The first pass finds the longest fault name, so the second pass can align every description
    // after it.
    for (const auto& fault : VirtualDevice::namedFaults())
        nameWidth = std::max(nameWidth, std::string_view(fault.name).size());
    for (const auto& fault : VirtualDevice::namedFaults())
        usage += fmt::format("  {:<{}}  {}\n", fault.name, nameWidth, fault.description);
    return usage;
}

} // namespace VQ::MQ4DUO::CLI
