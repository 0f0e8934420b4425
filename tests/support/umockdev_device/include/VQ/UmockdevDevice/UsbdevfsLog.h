#pragma once
// What the programs sent through the emulated usbdevfs: every control
// transfer with how it ended, and what answering cost the emulator.
// Thread-safe.
#include "VQ/VirtualDevice/ControlTransfer.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace VQ::UmockdevDevice {

class UsbdevfsLog {
public:
    using clock = std::chrono::steady_clock;

    struct tTransfer {
        VirtualDevice::UsbSetup setup;
        std::uint8_t address = 0;   // of the enumeration it went to
        int status = 0;             // the URB's: 0, -EPIPE, -ENOENT (discarded), -ESHUTDOWN
        std::uint32_t length = 0;   // bytes of the data stage that went through
        clock::time_point submitted{};
        clock::time_point ended{};  // answered, discarded or shut down
    };

    struct tCost {
        std::uint64_t requests = 0;         // ioctls answered
        std::uint64_t controlTransfers = 0; // of which control transfers (URBs and CONTROL)
        clock::duration busy{};             // spent answering them, the device model included
    };

    void record(const tTransfer& transfer);
    void addCost(bool controlTransfer, clock::duration busy);

    std::vector<tTransfer> transfers() const;
    tCost cost() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<tTransfer> m_transfers;
    tCost m_cost;
};

} // namespace VQ::UmockdevDevice
