#pragma once
// The platform's mount table and block-device facts behind the volume list.
#include <cstdint>
#include <optional>
#include <string>

namespace VQ::GP::platform {

// The text of the mount table; nothing when it cannot be read.
std::optional<std::string> readMountTable();

// Optical 2, removable 8, other block devices 1; nothing when the system has
// no entry for the device.
std::optional<std::uint32_t> blockDeviceKind(const std::string& device);

} // namespace VQ::GP::platform
