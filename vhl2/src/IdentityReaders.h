#pragma once
// Reading what a device is: by asking it (device and string descriptors), or,
// when it cannot be asked, from the ids its path carries. The enumeration
// decides with them whether a found device matches a filter; an opened
// USBDevice fills its info with them.
#include "VQ/VHL2/USBDeviceInfo.h"
#include "src/USBDeviceOSImpl.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace VQ::VHL2 {

// The device descriptor's ids and bcdDevice; with strings also the product,
// manufacturer and serial number strings (asked in that order), each empty
// when the device has none or it cannot be read. False, with info untouched,
// when the device descriptor cannot be read whole.
bool readDescriptorIdentity(USBDevice::OSImpl& device, USBDeviceInfo& info, bool withStrings);

// String descriptor index in US English. False when the request fails or
// fewer than 4 bytes arrive.
bool readStringDescriptor(USBDevice::OSImpl& device, std::uint8_t index, std::string& text);

// The identity of a HID interface. On this platform HID devices are asked
// like any other: the ids from the device descriptor, the strings from string
// descriptors (manufacturer, product, serial number).
bool readHidIdentity(USBDevice::OSImpl& device, USBDeviceInfo& info, bool withStrings);

// The ids the path carries after "#vid_", "&pid_" and "&rev_" (lower-case
// hexadecimal, at most four digits); a group with fewer than four characters
// after it gives 0. Strings are left alone.
void readPathIdentity(std::string_view path, USBDeviceInfo& info);

} // namespace VQ::VHL2
