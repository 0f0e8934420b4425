#pragma once
// Reads the identity of a found device interface by the interface type of the
// filter it was found with, opening it only for the question: HID identity
// for Hid, the descriptor identity for the others.
#include "VQ/VHL2/USBDeviceInfo.h"

#include <cstdint>
#include <string>

namespace VQ::VHL2 {

enum class ePathFallback {
    never,          // a device that cannot be asked has no identity
    genericTypes,   // GenericUsb and VendorDriverChecked take the ids of the path instead
};

// Whether the device behind path can be opened at all.
bool canOpen(const std::string& path);

// False when the identity could not be read (never for a generic type with
// the path fallback).
bool probeIdentity(const std::string& path, std::uint32_t type, bool withStrings, ePathFallback fallback,
                   USBDeviceInfo& info);

} // namespace VQ::VHL2
