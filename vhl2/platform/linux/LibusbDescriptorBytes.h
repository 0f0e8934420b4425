#pragma once
// Descriptors in their wire format, rebuilt from the structures libusb parsed.
//
// libusb 1.0.26 hands out configuration descriptors only parsed, and the raw
// bytes could otherwise be had only by opening the device and asking it,
// which fails for devices we may not open and disturbs devices that are not
// ours. libusb keeps every descriptor it does not parse, in order, in the
// `extra` bytes of the configuration, interface or endpoint it follows, so a
// well-formed configuration comes back byte for byte. What libusb drops from a
// malformed one (bytes past the standard fields of a long descriptor, which
// come back as zeros; descriptors after what it could parse) is missing here
// too, and wTotalLength then says how many bytes there really are.
#include <libusb.h>

#include <array>
#include <cstdint>
#include <vector>

namespace VQ::VHL2 {

std::array<std::uint8_t, 18> deviceDescriptorBytes(const libusb_device_descriptor& descriptor);

std::vector<std::uint8_t> configDescriptorBytes(const libusb_config_descriptor& config);

} // namespace VQ::VHL2
