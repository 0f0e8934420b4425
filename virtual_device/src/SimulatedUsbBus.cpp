/*
 * A simulated USB bus that holds attachments and offers a real bus's listing and open operations.
 * Every query first has each attachment announce its pending presence changes, so hotplug
 * notifications go out before results that depend on them. All attachments share one request log,
 * which is handed to every handle opened.
 */
#include "VQ/VirtualDevice/SimulatedUsbBus.h"

#include "VQ/VirtualDevice/SimulatedUsbBusHandle.h"

#include "VQ/GP/Clock.h"
#include "VQ/VHL2/bus/UsbErrorCode.h"

#include <algorithm>
#include <utility>

namespace VQ::VirtualDevice {

SimulatedUsbBus::SimulatedUsbBus(HotplugAnnounce announce, std::size_t logCapacity)
    : m_announce(std::move(announce))
    , m_log(std::make_shared<RequestLog>(logCapacity))
{
}

bool SimulatedUsbBus::attach(std::shared_ptr<VirtualUsbDevice> device, std::uint8_t busNumber, std::string portPath)
{
    auto attachment = std::make_shared<BusAttachment>(std::move(device), busNumber, std::move(portPath), m_announce);
    {
        std::lock_guard lock(m_mutex);
        // Each location holds at most one device; a second attach there returns false and
        // announces nothing.
        const bool taken = std::any_of(m_attachments.begin(), m_attachments.end(), [&](const auto& a) {
            return a->location() == attachment->location();
        });
        if (taken)
            return false;
        m_attachments.push_back(attachment);
    }
    // The first announcement runs after the bus lock is released, so neither the device nor the
    // announce callback is called while the bus is locked.
    attachment->announceChanges(GP::clock().now());
    return true;
}

bool SimulatedUsbBus::presentDevices(std::vector<VHL2::tUsbBusDevice>& out)
{
    out.clear();
    const auto now = GP::clock().now();
    for (const auto& attachment : attachments()) {
        attachment->announceChanges(now);
        const auto description = attachment->device().describe(now);
        if (!description)
            continue;
        out.push_back({attachment->busNumber(), attachment->portPath(), description->deviceDescriptor,
                       description->configDescriptor, std::string()});
    }
    return true;
}

std::unique_ptr<VHL2::UsbBusHandle> SimulatedUsbBus::open(const std::string& location, std::uint32_t& error)
{
    const auto now = GP::clock().now();
    for (const auto& attachment : attachments()) {
        if (attachment->location() != location)
            continue;
        attachment->announceChanges(now);
        const auto description = attachment->device().describe(now);
        // A device that is gone from this location is reported as notFound, the same as an unknown
        // location.
        if (!description)
            break;
        // Only noPermission is checked when opening; a device held by another program still opens
        // and fails when an interface is claimed.
        if (attachment->device().hostAccess() == VirtualUsbDevice::eHostAccess::noPermission) {
            error = VHL2::UsbErrorCode::accessDenied;
            return nullptr;
        }
        error = VHL2::UsbErrorCode::success;
        const auto& device = description->deviceDescriptor;
        // idProduct sits at bytes 10 and 11, little-endian, and tags the handle's log entries.
        const auto productId = static_cast<std::uint16_t>(device[10] | (device[11] << 8));
        return std::make_unique<SimulatedUsbBusHandle>(attachment, m_log, description->enumeration, productId);
    }
    error = VHL2::UsbErrorCode::notFound;
    return nullptr;
}

void SimulatedUsbBus::update()
{
    const auto now = GP::clock().now();
    for (const auto& attachment : attachments())
        attachment->announceChanges(now);
}

std::vector<std::shared_ptr<BusAttachment>> SimulatedUsbBus::attachments() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so callers iterate and call into devices without holding the bus lock.
    return m_attachments;
}

} // namespace VQ::VirtualDevice
