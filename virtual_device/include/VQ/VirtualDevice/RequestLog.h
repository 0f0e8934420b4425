#pragma once
// What the host sent to the simulated bus: every control transfer and reset,
// with its result, the newest ones kept in a ring of fixed capacity so that
// recording never allocates. Thread-safe.
#include "VQ/VirtualDevice/ControlTransfer.h"

#include "VQ/GP/Clock.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace VQ::VirtualDevice {

class RequestLog {
public:
    enum class eKind { controlTransfer, reset };

    struct tEntry {
        eKind kind = eKind::controlTransfer;
        GP::Clock::time_point at{};
        std::uint16_t productId = 0; // of the device the handle was opened on
        UsbSetup setup;              // control transfers only
        std::uint32_t result = 0;    // the bus's error code
    };

    explicit RequestLog(std::size_t capacity);

    void record(const tEntry& entry);
    // Oldest first; at most the capacity.
    std::vector<tEntry> entries() const;
    // Everything ever recorded, also what the ring has let go.
    std::uint64_t controlTransferCount() const;
    std::uint64_t resetCount() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<tEntry> m_ring;
    std::size_t m_next = 0;
    bool m_wrapped = false;
    std::uint64_t m_controlTransfers = 0;
    std::uint64_t m_resets = 0;
};

} // namespace VQ::VirtualDevice
