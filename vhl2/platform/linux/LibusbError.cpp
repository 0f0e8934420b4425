/*
 * Maps libusb's negative error codes one for one onto UsbErrorCode values, and gives success for
 * any non-negative result.
 */
#include "platform/LibusbError.h"

#include "VQ/VHL2/bus/UsbErrorCode.h"

#include <libusb.h>

namespace VQ::VHL2 {

std::uint32_t usbErrorFromLibusb(int result)
{
    // Positive results are byte counts, so a 64-byte transfer also maps to 0.
    if (result >= 0)
        return UsbErrorCode::success;
    switch (result) {
    case LIBUSB_ERROR_TIMEOUT: return UsbErrorCode::timeout;
    case LIBUSB_ERROR_NO_MEM: return UsbErrorCode::outOfMemory;
    case LIBUSB_ERROR_PIPE: return UsbErrorCode::stalled;
    case LIBUSB_ERROR_NO_DEVICE: return UsbErrorCode::noDevice;
    case LIBUSB_ERROR_NOT_FOUND: return UsbErrorCode::notFound;
    case LIBUSB_ERROR_ACCESS: return UsbErrorCode::accessDenied;
    case LIBUSB_ERROR_BUSY: return UsbErrorCode::busy;
    case LIBUSB_ERROR_OVERFLOW: return UsbErrorCode::overflow;
    case LIBUSB_ERROR_NOT_SUPPORTED: return UsbErrorCode::notSupported;
    case LIBUSB_ERROR_INVALID_PARAM: return UsbErrorCode::invalidParameter;
    case LIBUSB_ERROR_INTERRUPTED: return UsbErrorCode::cancelled;
    default: return UsbErrorCode::ioError; // LIBUSB_ERROR_IO, _OTHER and codes newer than us
    }
}

} // namespace VQ::VHL2
