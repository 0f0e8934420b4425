/*
 * Lists and opens USB devices through libusb for the bus interface. Each call takes the lazily
 * made context, walks a fresh libusb device list and names every device through placeOf: bus
 * number, port path from the root hub and usbfs node. presentDevices fills descriptors from
 * libusb's parsed copies without opening anything. open matches the location text against that
 * same naming and hands the opened handle, with a share of the context, to LibusbBusHandle.
 */
#include "platform/LibusbBus.h"

#include "VQ/VHL2/bus/UsbErrorCode.h"
#include "platform/LibusbError.h"
#include "platform/linux/LibusbBusHandle.h"
#include "platform/linux/LibusbDescriptorBytes.h"
#include "platform/linux/LibusbResources.h"

#include "platform/linux/ProcessesHoldingFile.h"

#include <array>
#include <cstdio>

namespace VQ::VHL2 {

namespace {

// "1.4.2"; empty for a root hub.
std::string portPathOf(libusb_device* device)
{
    // If libusb_get_port_numbers fails or the array is too short, it returns a negative count. The
    // loop then never runs and the path stays empty, so the device is skipped like a root hub.
    std::array<std::uint8_t, 7> ports{}; // USB allows no more tiers below the root
    const int count = libusb_get_port_numbers(device, ports.data(), int(ports.size()));
    std::string path;
    // Ports {1, 4, 2} with count 3 give "1.4.2".
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            path += '.';
        path += std::to_string(ports[std::size_t(i)]);
    }
    return path;
}

// Where libusb opens it on Linux.
std::string usbfsNodeOf(libusb_device* device)
{
    std::array<char, 32> node{};
    // Both numbers are zero-padded to three digits: bus 1, address 5 gives "/dev/bus/usb/001/005",
    // well within 32 characters.
    std::snprintf(node.data(), node.size(), "/dev/bus/usb/%03u/%03u", unsigned(libusb_get_bus_number(device)),
                  unsigned(libusb_get_device_address(device)));
    return node.data();
}

tUsbBusDevice placeOf(libusb_device* device)
{
    tUsbBusDevice place;
    place.busNumber = libusb_get_bus_number(device);
    place.portPath = portPathOf(device);
    place.deviceNode = usbfsNodeOf(device);
    return place;
}

std::vector<std::uint8_t> activeConfigBytes(libusb_device* device)
{
    libusb_config_descriptor* parsed = nullptr;
    // A device with no active configuration, or one libusb cannot parse, yields an empty vector;
    // the listing itself does not fail.
    if (libusb_get_active_config_descriptor(device, &parsed) != LIBUSB_SUCCESS)
        return {};
    // The owner frees libusb's parsed copy once the bytes are rebuilt.
    const LibusbConfigDescriptor config(parsed);
    return configDescriptorBytes(*config);
}

} // namespace

LibusbBus::LibusbBus() = default;

LibusbBus::~LibusbBus() = default;

std::shared_ptr<libusb_context> LibusbBus::context(std::uint32_t& error)
{
    // The lock makes simultaneous first calls share one context. After a failed init m_context
    // stays null, so the next call runs libusb_init again.
    std::lock_guard lock(m_mutex);
    if (!m_context) {
        int result = LIBUSB_SUCCESS;
        m_context = makeLibusbContext(result);
        // error is written only when creation is attempted; with a context already made it keeps
        // the caller's value, which is why both callers set success first.
        error = usbErrorFromLibusb(result);
    }
    return m_context;
}

bool LibusbBus::presentDevices(std::vector<tUsbBusDevice>& out)
{
    out.clear();
    std::uint32_t error = UsbErrorCode::success;
    const auto context = this->context(error);
    if (!context)
        return false;
    const LibusbDeviceList list(context.get());
    // A failed listing returns false with out already cleared, so it is never mistaken for an
    // empty bus.
    if (list.error() != 0)
        return false;
    for (libusb_device* device : list.devices()) {
        tUsbBusDevice present = placeOf(device);
        if (present.portPath.empty())
            continue;
        libusb_device_descriptor descriptor{};
        libusb_get_device_descriptor(device, &descriptor); // always succeeds since libusb 1.0.16
        present.deviceDescriptor = deviceDescriptorBytes(descriptor);
        present.configDescriptor = activeConfigBytes(device);
        out.push_back(std::move(present));
    }
    return true;
}

std::unique_ptr<UsbBusHandle> LibusbBus::open(const std::string& location, std::uint32_t& error)
{
    error = UsbErrorCode::success;
    auto context = this->context(error);
    if (!context)
        return nullptr;
    const LibusbDeviceList list(context.get());
    if (list.error() != 0) {
        error = usbErrorFromLibusb(list.error());
        return nullptr;
    }
    for (libusb_device* device : list.devices()) {
        const tUsbBusDevice place = placeOf(device);
        // Locations are compared as exact text, so "1-01.4" never matches "1-1.4"; the first
        // matching device is the one opened.
        if (place.portPath.empty() || place.location() != location)
            continue;
        libusb_device_handle* opened = nullptr;
        const int result = libusb_open(device, &opened);
        if (result != LIBUSB_SUCCESS) {
            error = usbErrorFromLibusb(result);
            return nullptr;
        }
        // libusb_open keeps its own reference to the device, so freeing the list on return leaves
        // the handle valid.
        return std::make_unique<LibusbBusHandle>(std::move(context), LibusbDeviceHandle(opened));
    }
    // Reached when no listed device has this location, including text that is not a location at
    // all.
    error = UsbErrorCode::notFound;
    return nullptr;
}

std::vector<std::string> LibusbBus::nodeHolders(const tUsbBusDevice& device)
{
    // An empty deviceNode gives an empty list, because the scan returns at once.
    return processesHoldingFile(device.deviceNode);
}

} // namespace VQ::VHL2
