#include "VQ/VHL2/bus/UsbBus.h"

#include "platform/LibusbBus.h"

#include <atomic>

namespace VQ::VHL2 {

namespace {

// Null while no ScopedUsbBus is alive.
std::atomic<UsbBus*> installedBus{nullptr};

} // namespace

std::vector<std::string> UsbBus::nodeHolders(const tUsbBusDevice&)
{
    return {};
}

UsbBus& usbBus()
{
    if (UsbBus* bus = installedBus.load(std::memory_order_acquire))
        return *bus;
    // Made only when first needed, so that tests with their own bus never touch libusb.
    static LibusbBus libusbBus;
    return libusbBus;
}

ScopedUsbBus::ScopedUsbBus(UsbBus& bus)
    : m_previous(installedBus.exchange(&bus, std::memory_order_acq_rel))
{
}

ScopedUsbBus::~ScopedUsbBus()
{
    installedBus.store(m_previous, std::memory_order_release);
}

} // namespace VQ::VHL2
