#pragma once
// The USB bus as libusb-1.0 sees it: the product's bus.
#include "VQ/VHL2/bus/UsbBus.h"

#include <memory>
#include <mutex>

struct libusb_context;

namespace VQ::VHL2 {

// Devices are named by bus number and port path, which survive the device's
// own re-enumeration as long as it stays in the same port. Root hubs have no
// port path and are left out: they are never a device we update.
//
// The libusb context is made on first use and again on a later call if that
// failed, so a machine without a USB stack answers every call with a failure
// and nothing else.
class LibusbBus final : public UsbBus {
public:
    LibusbBus();
    ~LibusbBus() override;

    // Descriptors come from libusb's cache; no device is opened or asked.
    // An unconfigured device, or one whose configuration libusb cannot parse,
    // is listed with an empty configDescriptor.
    bool presentDevices(std::vector<tUsbBusDevice>& out) override;

    // error: 2 when no device is at location (also for text that is not a
    // location), otherwise libusb's reason (5 no permission, 1167 gone, ...).
    // Kernel drivers are detached while an interface is claimed and come back
    // when it is released.
    std::unique_ptr<UsbBusHandle> open(const std::string& location, std::uint32_t& error) override;

    // From /proc: the processes with the device's usbfs node open.
    std::vector<std::string> nodeHolders(const tUsbBusDevice& device) override;

private:
    std::shared_ptr<libusb_context> context(std::uint32_t& error);

    std::mutex m_mutex;
    std::shared_ptr<libusb_context> m_context;
};

} // namespace VQ::VHL2
