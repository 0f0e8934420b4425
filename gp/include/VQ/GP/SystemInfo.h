#pragma once
// The system facts gathered by Init_GP. Facts that do not exist on this
// platform keep their empty values (the operating-system generation).
#include "VQ/GP/CpuInfo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace VQ::GP {

struct ProcessorCounts {
    std::uint32_t logical = 1;
    std::uint32_t cores = 1;
    std::uint32_t packages = 1;
    std::uint32_t coresPerPackage = 1;
    std::uint32_t logicalPerCore = 1;

    friend bool operator==(const ProcessorCounts&, const ProcessorCounts&) = default;
};

// What the system's topology reports, when it reports anything.
struct ProcessorTopology {
    std::uint32_t packages = 0;
    std::uint32_t cores = 0;
    std::uint32_t logical = 0;
};

// The topology is taken when packages <= cores <= logical (all above 0);
// otherwise the counts follow from the logical count and the processor's
// identification, each at least 1.
ProcessorCounts processorCounts(std::uint32_t logicalCount, const std::optional<ProcessorTopology>& topology,
                                const CpuInfo& cpu);

struct SystemInfo {
    int osGeneration = 0; // the platform-specific generation; none here
    bool is64Bit = false;
    std::uint32_t osMajor = 0;
    std::uint32_t osMinor = 0;
    std::uint32_t osBuild = 0;
    int uiLanguageIndex = 0;
    int localeLanguageIndex = 0;
    ProcessorCounts processors;
    std::string computerName; // UTF-8
    bool elevated = false;
    CpuInfo cpu;
};

// The facts as gathered at start-up; default values before it.
SystemInfo systemInfo();

// Gathers the facts now (Init_GP does this once).
SystemInfo gatherSystemInfo();
void storeSystemInfo(SystemInfo info);

} // namespace VQ::GP
