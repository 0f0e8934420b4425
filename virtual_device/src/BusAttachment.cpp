/*
 * Binds one virtual device to a bus number and port path and turns changes in its presence into
 * hotplug notifications. announceChanges compares the device's presence now with what it last
 * announced. On a change it first announces removal of every record it had announced, then arrival
 * of the records for the current enumeration.
 */
#include "VQ/VirtualDevice/BusAttachment.h"

#include <utility>

namespace VQ::VirtualDevice {

BusAttachment::BusAttachment(std::shared_ptr<VirtualUsbDevice> device, std::uint8_t busNumber,
                             std::string portPath, HotplugAnnounce announce)
    : m_device(std::move(device))
    , m_busNumber(busNumber)
    , m_portPath(std::move(portPath))
    , m_location(std::to_string(busNumber) + "-" + m_portPath)
    , m_announce(std::move(announce))
{
}

void BusAttachment::announceChanges(VirtualUsbDevice::time_point now)
{
    // Under the lock, so that two callers cannot announce the same change
    // twice or in the wrong order.
    std::lock_guard lock(m_mutex);
    const auto current = m_device->presence(now);
    // Two absent states count as the same. A present device with a new enumeration counts as
    // changed, so its old records are removed before the new ones arrive.
    const bool same = current.present == m_announced.present
                      && (!current.present || current.enumeration == m_announced.enumeration);
    if (same)
        return;

    if (m_announced.present) {
        // Interfaces go before their device.
        for (auto it = m_arrived.rbegin(); it != m_arrived.rend(); ++it) {
            if (m_announce)
                m_announce(GP::DeviceNotificationListener::Removal, *it);
        }
        m_arrived.clear();
        m_announced = {};
    }
    const auto description = m_device->describe(now);
    if (!description)
        return;
    m_arrived = hotplugRecords(*description, m_location);
    m_announced = {true, description->enumeration};
    for (const auto& record : m_arrived) {
        if (m_announce)
            m_announce(GP::DeviceNotificationListener::Arrival, record);
    }
}

} // namespace VQ::VirtualDevice
