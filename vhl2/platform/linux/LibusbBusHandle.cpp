/*
 * Carries out the handle operations on one libusb device handle, turning each libusb result into a
 * UsbErrorCode through usbErrorFromLibusb. Claimed interfaces are recorded as owner objects in a
 * locked map, so a repeated claim is a no-op and each claim is released when the handle is
 * destroyed. Transfers and resets go straight to libusb without a lock.
 */
#include "platform/linux/LibusbBusHandle.h"

#include "VQ/VHL2/bus/UsbErrorCode.h"
#include "platform/LibusbError.h"

#include <limits>

namespace VQ::VHL2 {

namespace {

// Clamps the milliseconds into libusb's unsigned range: 500 ms stays 500, and a count above
// UINT_MAX becomes UINT_MAX.
unsigned int libusbTimeout(std::chrono::milliseconds timeout)
{
    if (timeout.count() < 1)
        return 1;
    if (timeout.count() > std::numeric_limits<unsigned int>::max())
        return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(timeout.count());
}

} // namespace

LibusbBusHandle::LibusbBusHandle(std::shared_ptr<libusb_context> context, LibusbDeviceHandle handle)
    : m_context(std::move(context)), m_handle(std::move(handle))
{
    // Only Linux can detach kernel drivers; elsewhere there is nothing to do.
    libusb_set_auto_detach_kernel_driver(m_handle.get(), 1);
}

LibusbBusHandle::~LibusbBusHandle() = default;

std::uint32_t LibusbBusHandle::claimInterface(std::uint8_t number)
{
    std::lock_guard lock(m_claimsMutex);
    // A number already claimed returns success without asking libusb again, so repeated claims
    // cost nothing.
    if (m_claims.contains(number))
        return UsbErrorCode::success;
    const int result = libusb_claim_interface(m_handle.get(), number);
    if (result != LIBUSB_SUCCESS)
        return usbErrorFromLibusb(result);
    // The owner is recorded only after libusb succeeded, since it releases in its destructor; a
    // failed claim leaves nothing to release.
    m_claims.try_emplace(number, m_handle.get(), number);
    return UsbErrorCode::success;
}

std::uint32_t LibusbBusHandle::controlTransfer(std::uint8_t requestType, std::uint8_t request,
                                               std::uint16_t value, std::uint16_t index,
                                               std::uint8_t* data, std::uint16_t length,
                                               std::chrono::milliseconds timeout,
                                               std::uint32_t& transferred)
{
    transferred = 0;
    // Refused before libusb sees it, with transferred left at 0.
    if (length != 0 && data == nullptr)
        return UsbErrorCode::invalidParameter;
    // libusb copies from data even when there is nothing to copy.
    std::uint8_t none = 0;
    const int result = libusb_control_transfer(m_handle.get(), requestType, request, value, index,
                                               data ? data : &none, length, libusbTimeout(timeout));
    if (result < 0)
        return usbErrorFromLibusb(result);
    // result is non-negative here and counts bytes moved, e.g. 18 for a full device descriptor
    // read.
    transferred = static_cast<std::uint32_t>(result);
    return UsbErrorCode::success;
}

std::uint32_t LibusbBusHandle::resetDevice()
{
    const int result = libusb_reset_device(m_handle.get());
    if (result == LIBUSB_ERROR_NOT_FOUND)
        return UsbErrorCode::success;
    // Every other result, success included, takes the usual mapping.
    return usbErrorFromLibusb(result);
}

} // namespace VQ::VHL2
