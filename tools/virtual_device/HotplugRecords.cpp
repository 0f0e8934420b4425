/*
 * Turns a virtual USB device's descriptors into the interface records that the platform's device
 * notification queue takes. interfacesOf walks the configuration descriptor one descriptor at a
 * time and keeps alternate setting 0 of each interface, and findInterface picks one of those by
 * number. hotplugRecords makes one record for the whole device and one for each interface, each
 * with a path built from three words of the device descriptor plus the location.
 * announceToPlatform passes one record on to the platform queue.
 */
#include "virtual_device/HotplugRecords.h"

#include "VQ/GP/DeviceNotification.h"
#include "VQ/GP/UsbDevicePath.h"

#include <utility>

namespace VQ::VirtualDevice {

namespace {

constexpr std::uint8_t interfaceDescriptorType = 4;

std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // Little-endian, as USB descriptors store their words: bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

} // namespace

std::vector<tInterfaceTriple> interfacesOf(std::span<const std::uint8_t> configuration)
{
    std::vector<tInterfaceTriple> found;
    std::size_t at = 0;
    // Each descriptor starts with its length byte, then its type byte. A length below 2 would
    // never move the walk forward, and a length past the end would overrun, so either one ends the
    // walk with the interfaces found before it.
    while (at + 2 <= configuration.size()) {
        const std::size_t length = configuration[at];
        if (length < 2 || at + length > configuration.size())
            break;
        // In an interface descriptor, offset 2 is the number, 3 the alternate setting and 5 to 7
        // the class, subclass and protocol. Only setting 0 is kept, so an interface that has
        // alternates gives one entry.
        if (configuration[at + 1] == interfaceDescriptorType && length >= 9 && configuration[at + 3] == 0)
            found.push_back({configuration[at + 2], configuration[at + 5], configuration[at + 6],
                             configuration[at + 7]});
        at += length;
    }
    return found;
}

std::optional<tInterfaceTriple> findInterface(std::span<const std::uint8_t> configuration, std::uint8_t number)
{
    for (const auto& interface : interfacesOf(configuration)) {
        // The first match wins. An interface number that is absent gives nullopt.
        if (interface.number == number)
            return interface;
    }
    return std::nullopt;
}

std::vector<GP::DeviceNotificationListener::tDeviceInterfaceRecord>
hotplugRecords(const VirtualUsbDevice::tDescription& description, const std::string& location)
{
    const auto& device = description.deviceDescriptor;
    // The interface number starts empty, so the first path names the device itself rather than an
    // interface.
    GP::UsbDevicePathParts parts{word(device, 8), word(device, 10), word(device, 12), location, std::nullopt};

    std::vector<GP::DeviceNotificationListener::tDeviceInterfaceRecord> records;
    GP::DeviceNotificationListener::tDeviceInterfaceRecord record;
    record.devicePath = GP::formatUsbDevicePath(parts);
    record.interfaceClass = device[4];
    record.interfaceSubClass = device[5];
    record.interfaceProtocol = device[6];
    records.push_back(record);

    for (const auto& interface : interfacesOf(description.configDescriptor)) {
        // Only the interface number changes between records. The three words and the location stay
        // the same.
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
