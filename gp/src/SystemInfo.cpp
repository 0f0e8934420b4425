/*
 * Collects facts about the operating system, the user's languages, the CPU and the processor
 * layout into one SystemInfo value, and keeps one process-wide copy of that value behind a mutex.
 * gatherSystemInfo reads the platform probes and derives the processor figures through
 * processorCounts. It does not store its result. storeSystemInfo publishes a value, and systemInfo
 * returns a copy of the last value stored, or a default-constructed SystemInfo before any store.
 */
#include "VQ/GP/SystemInfo.h"

#include "VQ/GP/Language.h"
#include "platform/SystemProbe.h"

#include <algorithm>
#include <mutex>

namespace VQ::GP {

namespace {

struct InfoSlot {
    std::mutex mutex;
    SystemInfo info;
};

InfoSlot& slot()
{
    // A function-local static is built on first use in a thread-safe way, so the mutex exists
    // before any caller locks it.
    static InfoSlot instance;
    return instance;
}

} // namespace

ProcessorCounts processorCounts(std::uint32_t logicalCount, const std::optional<ProcessorTopology>& topology,
                                const CpuInfo& cpu)
{
    ProcessorCounts counts;
    // The topology is used only when it is ordered as 1 ≤ packages ≤ cores ≤ logical, which also
    // rules out division by zero below. For example, 2 packages, 16 cores and 32 logical give 8
    // cores per package and 2 logical per core; uneven splits are truncated.
    if (topology && topology->packages > 0 && topology->packages <= topology->cores
        && topology->cores <= topology->logical) {
        counts.logical = topology->logical;
        counts.cores = topology->cores;
        counts.packages = topology->packages;
        counts.coresPerPackage = topology->cores / topology->packages;
        counts.logicalPerCore = topology->logical / topology->cores;
        return counts;
    }
    // In the fallback every figure is raised to at least 1, so the divisions cannot be by zero.
    // For example, 12 logical, 2 per core and 6 per package give 6 cores and 1 package.
    counts.logical = std::max<std::uint32_t>(logicalCount, 1);
    counts.logicalPerCore = std::max<std::uint32_t>(cpu.logicalPerCore, 1);
    counts.coresPerPackage = std::max<std::uint32_t>(cpu.coresPerPackage, 1);
    counts.cores = std::max<std::uint32_t>(counts.logical / counts.logicalPerCore, 1);
    counts.packages = std::max<std::uint32_t>(counts.cores / counts.coresPerPackage, 1);
    return counts;
}

SystemInfo gatherSystemInfo()
{
    SystemInfo info;
    const auto os = platform::readOsFacts();
    info.is64Bit = os.is64Bit;
    info.osMajor = os.major;
    info.osMinor = os.minor;
    info.osBuild = os.build;
    info.uiLanguageIndex = languageIndex(userInterfaceLanguageId());
    info.localeLanguageIndex = languageIndex(localeLanguageId());
    info.cpu = platform::readCpuInfo();
    info.processors =
        processorCounts(platform::logicalProcessorCount(), platform::readProcessorTopology(), info.cpu);
    info.computerName = platform::computerName();
    info.elevated = platform::processElevated();
    return info;
}

SystemInfo systemInfo()
{
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    // Returns a copy taken under the lock, so the caller never shares state that storeSystemInfo
    // could change.
    return s.info;
}

void storeSystemInfo(SystemInfo info)
{
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    s.info = std::move(info);
}

} // namespace VQ::GP
