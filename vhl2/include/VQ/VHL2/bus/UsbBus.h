#pragma once
// The small bus interface below the device layer. Everything above it
// (descriptor parsing, identity readers, request mapping, DFU, enumeration)
// is shared; two implementations sit below it: libusb (the product) and the
// simulated bus of the virtual device (tests and the demo).
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VQ::VHL2 {

// One device present on the bus, as the bus knows it without opening it.
struct tUsbBusDevice {
    std::uint8_t busNumber = 0;
    std::string portPath;                        // "1.4.2": the ports from the root hub
    std::array<std::uint8_t, 18> deviceDescriptor{};
    std::vector<std::uint8_t> configDescriptor;  // the active configuration, all of it
    std::string deviceNode;                      // the file the platform opens for it; empty when none

    // "<bus>-<port path>", the device's place in the device interface path.
    std::string location() const { return std::to_string(busNumber) + "-" + portPath; }
};

// An opened device. Destroying it releases its claimed interfaces and closes it.
// Every operation is safe to call from several threads at once.
class UsbBusHandle {
public:
    virtual ~UsbBusHandle() = default;

    // Claims interface number for class requests.
    // Returns 0, or an error code (UsbErrorCode) when it cannot be claimed.
    virtual std::uint32_t claimInterface(std::uint8_t number) = 0;

    // One control transfer on endpoint 0, bounded by timeout. data holds length
    // bytes (may be null when length is 0). Returns 0 with transferred set to
    // the bytes moved in either direction, or an error code: 258 when the
    // request did not complete in time (it is cancelled before returning),
    // 31 for a stall, 1167 when the device is gone.
    virtual std::uint32_t controlTransfer(std::uint8_t requestType, std::uint8_t request,
                                          std::uint16_t value, std::uint16_t index,
                                          std::uint8_t* data, std::uint16_t length,
                                          std::chrono::milliseconds timeout,
                                          std::uint32_t& transferred) = 0;

    // A USB port reset. The device may re-enumerate with other descriptors;
    // the handle is then no longer usable. Returns 0 or an error code.
    virtual std::uint32_t resetDevice() = 0;
};

class UsbBus {
public:
    virtual ~UsbBus() = default;

    // Replaces out with the devices present now. Returns false, leaving out
    // empty, when the bus cannot be asked at all; no devices is not a failure.
    virtual bool presentDevices(std::vector<tUsbBusDevice>& out) = 0;

    // Opens the device at location ("<bus>-<port path>"). Returns null and
    // sets error (UsbErrorCode::notFound when nothing is there) when it cannot
    // be opened.
    virtual std::unique_ptr<UsbBusHandle> open(const std::string& location, std::uint32_t& error) = 0;

    // The other processes that have device's node open, "name (pid N)" each,
    // as far as the platform shows them; empty when none or unknown.
    virtual std::vector<std::string> nodeHolders(const tUsbBusDevice& device);
};

// The process-wide bus: libusb unless a test or the demo installed another.
UsbBus& usbBus();

// Installs a bus as the process-wide one for its lifetime; the previous one
// comes back on destruction.
class ScopedUsbBus {
public:
    explicit ScopedUsbBus(UsbBus& bus);
    ~ScopedUsbBus();
    ScopedUsbBus(const ScopedUsbBus&) = delete;
    ScopedUsbBus& operator=(const ScopedUsbBus&) = delete;

private:
    UsbBus* m_previous;
};

} // namespace VQ::VHL2
