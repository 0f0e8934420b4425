#pragma once
// Why the device could not be used when a search or the switch to DFU mode
// failed although the device may be there: what the user is told instead of
// "no device" or "could not switch".
#include "VQ/VHL2/UsbAccessProblem.h"

#include <cstdint>

namespace VQ::MQ4DUO {

enum class eDeviceProblem {
    none,
    noPermission,          // the device node may not be opened
    heldByAnotherProgram,  // another program holds the DFU interface
    unusableTransferSize,  // the device announces a transfer size no download can use
};

struct tDeviceProblem {
    eDeviceProblem kind = eDeviceProblem::none;
    VHL2::tUsbAccessProblem access;  // noPermission and heldByAnotherProgram
    std::uint16_t transferSize = 0;  // unusableTransferSize
};

} // namespace VQ::MQ4DUO
