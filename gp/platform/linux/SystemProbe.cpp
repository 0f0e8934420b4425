/*
 * Gathers basic system facts on Linux. The OS version and word width come from uname, and
 * processor counts come from sysconf and from the CPU topology in sysfs. It also reports the host
 * name and whether the effective user id is root.
 */
#include "platform/SystemProbe.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <utility>

namespace VQ::GP::platform {

namespace {

// "6.1.0-18-amd64" -> 6, 1, 0: leading numbers separated by dots.
void parseRelease(std::string_view release, OsFacts& facts)
{
    // Fields are filled in order, and the field that ends the run is still stored. For example,
    // "5.15" sets major 5 and minor 15 and leaves build unchanged.
    std::uint32_t* fields[] = {&facts.major, &facts.minor, &facts.build};
    const char* p = release.data();
    const char* end = p + release.size();
    for (auto* field : fields) {
        const auto [next, ec] = std::from_chars(p, end, *field);
        if (ec != std::errc() || next == end || *next != '.')
            return;
        p = next + 1;
    }
}

// A missing file or text not starting with a number gives nullopt.
std::optional<long> readNumber(const std::filesystem::path& file)
{
    std::ifstream in(file);
    long value = 0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

// Matches cpu0 and cpu12, but not cpu, cpufreq or cpuidle.
bool isCpuDirectory(const std::string& name)
{
    return name.size() > 3 && name.starts_with("cpu")
        && name.find_first_not_of("0123456789", 3) == std::string::npos;
}

} // namespace

OsFacts readOsFacts()
{
    OsFacts facts;
    utsname names{};
    if (uname(&names) != 0)
        return facts;
    const std::string_view machine = names.machine;
    // Names such as x86_64 and aarch64 end in 64; s390x and ppc64le do not, so they are listed by
    // name.
    facts.is64Bit = machine.ends_with("64") || machine == "s390x" || machine == "ppc64le";
    parseRelease(names.release, facts);
    return facts;
}

std::uint32_t logicalProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // A failing or zero sysconf result is reported as one processor.
    return count > 0 ? static_cast<std::uint32_t>(count) : 1;
}

std::optional<ProcessorTopology> readProcessorTopology()
{
    std::error_code error;
    std::filesystem::directory_iterator cpus("/sys/devices/system/cpu", error);
    if (error)
        return std::nullopt;
    std::set<long> packages;
    std::set<std::pair<long, long>> cores;
    std::uint32_t logical = 0;
    for (const auto& entry : cpus) {
        const std::string name = entry.path().filename().string();
        if (!isCpuDirectory(name))
            continue;
        // A missing or unreadable online file counts as online; only an explicit 0 skips the CPU.
        if (readNumber(entry.path() / "online").value_or(1) == 0)
            continue;
        const auto package = readNumber(entry.path() / "topology/physical_package_id");
        const auto core = readNumber(entry.path() / "topology/core_id");
        // One unusable topology entry makes the whole result unknown instead of giving a partial
        // count.
        if (!package || !core || *package < 0 || *core < 0)
            return std::nullopt;
        packages.insert(*package);
        // Cores are keyed by (package, core). Two packages with cores 0 and 1 each therefore give
        // 2 packages, 4 cores, and 4 or more logical CPUs.
        cores.insert({*package, *core});
        ++logical;
    }
    if (logical == 0)
        return std::nullopt;
    return ProcessorTopology{static_cast<std::uint32_t>(packages.size()), static_cast<std::uint32_t>(cores.size()),
                             logical};
}

std::string computerName()
{
    // The array is one byte larger than the size passed, so it stays zero-terminated even if a
    // 256-byte name is cut off.
    char name[257] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

bool processElevated()
{
    return geteuid() == 0;
}

} // namespace VQ::GP::platform
