#pragma once
// Named fault settings, for switching the virtual device from a command line
// or a table of cases. Block positions are those of the embedded image sent
// at a transfer size of 4096: 88 data blocks (0 to 87, the last one short)
// and the closing zero-length request (88).
#include "VQ/VirtualDevice/VirtualQ4DuoFaults.h"

#include <optional>
#include <span>
#include <string_view>

namespace VQ::VirtualDevice {

struct tNamedFault {
    std::string_view name;
    std::string_view description;
    VirtualQ4DuoFaults faults;
};

std::span<const tNamedFault> namedFaults();
std::optional<VirtualQ4DuoFaults> faultsNamed(std::string_view name);

} // namespace VQ::VirtualDevice
