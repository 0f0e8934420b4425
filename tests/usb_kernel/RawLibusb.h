#pragma once
// libusb used directly, the way any host program would, to see what the
// emulated kernel side gives it: its own context on the current test bed.
#include "platform/linux/LibusbResources.h"

#include <libusb.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VQ::UsbKernelTesting {

struct tListedDevice {
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    std::string portPath;
    libusb_device_descriptor descriptor{};
};

class RawLibusb {
public:
    RawLibusb();

    libusb_context* context() const { return m_context.get(); }

    std::vector<tListedDevice> devices() const;
    // The first device with that product id, waiting for it up to limit.
    std::optional<tListedDevice> waitFor(std::uint16_t productId, std::chrono::milliseconds limit) const;
    // Whether a device with that product id is gone within limit.
    bool waitUntilGone(std::uint16_t productId, std::chrono::milliseconds limit) const;

    // The device at that address, opened; null when it cannot be.
    VHL2::LibusbDeviceHandle open(std::uint8_t address) const;

private:
    std::shared_ptr<libusb_context> m_context;
};

} // namespace VQ::UsbKernelTesting
