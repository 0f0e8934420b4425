/*
 * Turns a device's description into the hotplug records the platform listener receives. There is
 * one record for the device itself and one for each interface of the active configuration. All of
 * them share vendor, product, release and location, and they differ in the interface number in the
 * path. interfacesOf and findInterface read the configuration descriptor, and announceToPlatform
 * forwards one record to the platform's notification queue.
 */
#include "VQ/VirtualDevice/HotplugRecords.h"

#include "VQ/GP/DeviceNotification.h"
#include "VQ/GP/UsbDevicePath.h"
#include "VQ/VHL2/DescriptorParser.h"

#include <utility>

namespace VQ::VirtualDevice {

// The kernel lists the first alternate setting of each interface.
std::vector<tInterfaceTriple> interfacesOf(std::span<const std::uint8_t> configuration)
{
    std::vector<tInterfaceTriple> found;
    for (const auto& interface : VHL2::DescriptorParser::parseInterfaces(configuration)) {
        // Alternate settings other than 0 are skipped, so an interface number appears once when
        // the configuration lists setting 0 for it once.
        if (interface.alternateSetting == 0)
            found.push_back({interface.number, interface.interfaceClass, interface.subClass, interface.protocol});
    }
    return found;
}

std::optional<tInterfaceTriple> findInterface(std::span<const std::uint8_t> configuration, std::uint8_t number)
{
    for (const auto& interface : interfacesOf(configuration)) {
        if (interface.number == number)
            return interface;
    }
    return std::nullopt;
}

std::vector<GP::DeviceNotificationListener::tDeviceInterfaceRecord>
hotplugRecords(const VirtualUsbDevice::tDescription& description, const std::string& location)
{
    const auto& device = description.deviceDescriptor;
    const auto identity = VHL2::DescriptorParser::parseDeviceDescriptor(device).value();
    GP::UsbDevicePathParts parts{identity.vendorId, identity.productId, identity.bcdDevice, location, std::nullopt};

    std::vector<GP::DeviceNotificationListener::tDeviceInterfaceRecord> records;
    GP::DeviceNotificationListener::tDeviceInterfaceRecord record;
    record.devicePath = GP::formatUsbDevicePath(parts);
    // The device record takes bDeviceClass, bDeviceSubClass and bDeviceProtocol from the device
    // descriptor, and its path has no interface number.
    record.interfaceClass = device[4];
    record.interfaceSubClass = device[5];
    record.interfaceProtocol = device[6];
    records.push_back(record);

    for (const auto& interface : interfacesOf(description.configDescriptor)) {
        // record is reused, so each interface record keeps from the device record any field not
        // set here.
        parts.interfaceNumber = interface.number;
        record.devicePath = GP::formatUsbDevicePath(parts);
        record.interfaceClass = interface.interfaceClass;
        record.interfaceSubClass = interface.subClass;
        record.interfaceProtocol = interface.protocol;
        records.push_back(record);
    }
    return records;
}

void announceToPlatform(GP::DeviceNotificationListener::eChangeKind kind,
                        GP::DeviceNotificationListener::tDeviceInterfaceRecord record)
{
    GP::queueDeviceInterfaceChange(kind, std::move(record));
}

} // namespace VQ::VirtualDevice
