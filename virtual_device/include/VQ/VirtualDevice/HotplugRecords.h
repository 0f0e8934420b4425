#pragma once
// The device-interface records a device's arrival or removal is announced
// with, as the kernel's events would give them: the device itself, then each
// interface of its active configuration.
#include "VQ/VirtualDevice/VirtualUsbDevice.h"

#include "VQ/GP/DeviceNotificationListener.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace VQ::VirtualDevice {

struct tInterfaceTriple {
    std::uint8_t number = 0;
    std::uint8_t interfaceClass = 0;
    std::uint8_t subClass = 0;
    std::uint8_t protocol = 0;
};

// The interfaces (alternate setting 0) of a configuration descriptor; a
// descriptor whose bLength is short or runs past the end ends the walk.
std::vector<tInterfaceTriple> interfacesOf(std::span<const std::uint8_t> configuration);
std::optional<tInterfaceTriple> findInterface(std::span<const std::uint8_t> configuration, std::uint8_t number);

std::vector<GP::DeviceNotificationListener::tDeviceInterfaceRecord>
hotplugRecords(const VirtualUsbDevice::tDescription& description, const std::string& location);

// Where announcements go.
using HotplugAnnounce = std::function<void(GP::DeviceNotificationListener::eChangeKind,
                                           GP::DeviceNotificationListener::tDeviceInterfaceRecord)>;

// Into the platform base's notification queue, as the device monitor would.
void announceToPlatform(GP::DeviceNotificationListener::eChangeKind kind,
                        GP::DeviceNotificationListener::tDeviceInterfaceRecord record);

} // namespace VQ::VirtualDevice
