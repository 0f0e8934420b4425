/*
 * Each function reads one fact from the running system for the system facts; OsFacts groups
 * bitness and version numbers, each defaulting to zero.
 */
#pragma once
// Platform queries behind the system facts.
#include "VQ/GP/CpuInfo.h"
#include "VQ/GP/SystemInfo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace VQ::GP::platform {

struct OsFacts {
    bool is64Bit = false;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
};

OsFacts readOsFacts();
CpuInfo readCpuInfo();
std::uint32_t logicalProcessorCount();
std::optional<ProcessorTopology> readProcessorTopology();
std::string computerName();
bool processElevated();

} // namespace VQ::GP::platform
