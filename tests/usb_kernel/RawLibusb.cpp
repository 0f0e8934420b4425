/*
 * Gives tests a libusb context of their own and lists, waits on and opens devices through it. Each
 * of devices() and open() takes a fresh device list, so the waiting methods, which call devices()
 * over and over, see devices that come and go between scans.
 */
#include "RawLibusb.h"

#include <stdexcept>
#include <thread>

namespace VQ::UsbKernelTesting {

namespace {

using namespace std::chrono_literals;

std::string portPathOf(libusb_device* device)
{
    // Seven is the deepest port chain libusb reports. On error the count is negative and the path
    // stays empty. Ports {1, 4} give "1.4".
    std::array<std::uint8_t, 7> ports{};
    const int count = libusb_get_port_numbers(device, ports.data(), int(ports.size()));
    std::string path;
    for (int i = 0; i < count; ++i)
        path += (i > 0 ? "." : "") + std::to_string(ports[std::size_t(i)]);
    return path;
}

} // namespace

RawLibusb::RawLibusb()
{
    int result = 0;
    // The context creator fills result with the libusb error code, which is used only for the
    // message.
    m_context = VHL2::makeLibusbContext(result);
    if (!m_context)
        throw std::runtime_error("libusb_init failed: " + std::string(libusb_error_name(result)));
}

std::vector<tListedDevice> RawLibusb::devices() const
{
    std::vector<tListedDevice> found;
    const VHL2::LibusbDeviceList list(m_context.get());
    for (libusb_device* device : list.devices()) {
        tListedDevice listed;
        listed.bus = libusb_get_bus_number(device);
        listed.address = libusb_get_device_address(device);
        listed.portPath = portPathOf(device);
        // The return value is ignored, so a failed read leaves the descriptor zeroed and its
        // idProduct 0.
        libusb_get_device_descriptor(device, &listed.descriptor);
        found.push_back(listed);
    }
    return found;
}

std::optional<tListedDevice> RawLibusb::waitFor(std::uint16_t productId, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The do-while scans at least once, even with a zero limit, and sleeps 10 ms between scans.
    // The first match in list order wins.
    do {
        for (const auto& device : devices()) {
            if (device.descriptor.idProduct == productId)
                return device;
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

bool RawLibusb::waitUntilGone(std::uint16_t productId, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        bool listed = false;
        for (const auto& device : devices())
            listed = listed || device.descriptor.idProduct == productId;
        if (!listed)
            return true;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

VHL2::LibusbDeviceHandle RawLibusb::open(std::uint8_t address) const
{
    const VHL2::LibusbDeviceList list(m_context.get());
    for (libusb_device* device : list.devices()) {
        // Devices are matched by address alone, whatever their bus. If one cannot be opened, the
        // search goes on to the next, and a null handle comes back when none opens.
        if (libusb_get_device_address(device) != address)
            continue;
        libusb_device_handle* handle = nullptr;
        if (libusb_open(device, &handle) == LIBUSB_SUCCESS)
            return VHL2::LibusbDeviceHandle(handle);
    }
    return nullptr;
}

} // namespace VQ::UsbKernelTesting
