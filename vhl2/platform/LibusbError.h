#pragma once
// libusb results in the device layer's error codes (UsbErrorCode).
#include <cstdint>

namespace VQ::VHL2 {

// Takes a libusb return value: non-negative values (byte counts included)
// are success and give 0; every libusb error gives a stable non-zero code.
std::uint32_t usbErrorFromLibusb(int result);

} // namespace VQ::VHL2
