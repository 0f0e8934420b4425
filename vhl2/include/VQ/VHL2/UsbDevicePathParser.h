#pragma once
// Reading back a device interface path made by GP::formatUsbDevicePath.
#include "VQ/GP/UsbDevicePath.h"

#include <optional>
#include <string_view>

namespace VQ::VHL2 {

// The parts of a path exactly in the form formatUsbDevicePath writes (lower
// case, no leading zeros in the numbers, nothing around it); nothing for any
// other text, so that a path never names something it was not made for.
std::optional<GP::UsbDevicePathParts> parseUsbDevicePath(std::string_view path);

} // namespace VQ::VHL2
