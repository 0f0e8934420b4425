#pragma once
// The switches that make the virtual device misbehave, each on its own. The
// defaults are a healthy device. Block numbers k count the download requests
// of one download from 0, the final zero-length request included (for a host
// that numbers from 0 this is wValue, except that a host may repeat the last
// number on the final request).
#include "VQ/VirtualDevice/Dfu.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace VQ::VirtualDevice {

struct VirtualQ4DuoFaults {
    // Detach and return.
    bool refusesDetach = false;         // DFU_DETACH stalls
    bool staysAwayAfterDetach = false;  // leaves the bus on detach, never returns
    bool staysAwayAfterUpdate = false;  // never returns after manifesting an image
    std::optional<std::string> otherSerialInDfuMode;
    std::optional<std::string> otherSerialAfterUpdate;
    std::optional<std::uint16_t> otherRevisionAfterUpdate;

    // Download.
    std::optional<std::uint32_t> stallAtBlock;      // request stalls, dfuERROR errSTALLEDPKT
    std::optional<std::uint32_t> noResponseAtBlock; // request never completes (host times out)
    std::optional<std::uint32_t> errorAfterBlock;   // block taken, status then reports errorStatus
    Dfu::eStatus errorStatus = Dfu::errWrite;
    std::optional<std::uint32_t> disconnectAtBlock; // leaves the bus during that request
    std::optional<Dfu::eStatus> manifestationError; // the image does not take
    // The download overwrites the running firmware: cut off before the new
    // image took (pulled, reset, host gone), the device comes back only in
    // DFU mode, in dfuERROR with errFIRMWARE, as DFU 1.1 lets it.
    bool erasesFirmwareOnDownload = false;

    // DFU attributes and timing. Descriptor values take effect at the next
    // enumeration, as on a real device.
    bool manifestationTolerant = true;
    bool willDetach = true;
    // Not manifestation tolerant and, as DFU 1.1 reads that, waits in
    // dfuMANIFEST-WAIT-RESET for the host's USB reset instead of restarting
    // by itself.
    bool waitsForResetAfterManifestation = false;
    std::uint16_t transferSize = 4096;
    std::chrono::milliseconds pollTimeout{10}; // bwPollTimeout while a block is written

    // Only looked at when the device is made.
    bool startsInDfuMode = false;
    bool absent = false;
    // Left so by an interrupted update: in DFU mode, dfuERROR, errFIRMWARE.
    bool startsWithFirmwareErased = false;

    // What the host's platform decides, played by the simulated bus: the
    // device node may not be opened, or another program holds the interface.
    bool noPermission = false;
    bool heldByAnotherProgram = false;
};

} // namespace VQ::VirtualDevice
