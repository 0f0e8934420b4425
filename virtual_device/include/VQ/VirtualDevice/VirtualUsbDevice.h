#pragma once
// A software device as a bus attachment sees it. Time is passed in by the
// attachment (read from the process-wide clock), so that the device's own
// delays run in whatever time the caller lives in. Implementations are
// thread-safe.
#include "VQ/VirtualDevice/ControlTransfer.h"

#include "VQ/GP/Clock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace VQ::VirtualDevice {

class VirtualUsbDevice {
public:
    using time_point = GP::Clock::time_point;

    // Whether the device is on the bus, and which of its enumerations it is:
    // the number changes every time the device (re)appears.
    struct tPresence {
        bool present = false;
        std::uint32_t enumeration = 0;
    };

    // What the bus reads from a present device without talking to it.
    struct tDescription {
        std::uint32_t enumeration = 0;
        std::array<std::uint8_t, 18> deviceDescriptor{};
        std::vector<std::uint8_t> configDescriptor; // the whole active configuration
    };

    // How the host's platform lets a program at the device: a real system
    // decides this by the node's permissions and by who holds the interface.
    enum class eHostAccess { open, noPermission, heldByAnotherProgram };

    virtual ~VirtualUsbDevice() = default;

    virtual tPresence presence(time_point now) = 0;
    // Nothing while the device is off the bus.
    virtual std::optional<tDescription> describe(time_point now) = 0;

    // When the device will next leave or join the bus by itself, if it is
    // going to: an attachment that lives in real time can wake up then.
    virtual std::optional<time_point> nextPresenceChange(time_point now) = 0;

    // A request sent to the given enumeration; data holds setup.length bytes.
    // A request to an enumeration that is gone ends disconnected.
    virtual ControlTransferResult controlTransfer(std::uint32_t enumeration, const UsbSetup& setup,
                                                 std::span<std::uint8_t> data, time_point now) = 0;

    // A USB port reset of the given enumeration; false when it is gone.
    virtual bool reset(std::uint32_t enumeration, time_point now) = 0;

    virtual eHostAccess hostAccess() const { return eHostAccess::open; }
};

} // namespace VQ::VirtualDevice
