/*
 * An open handle to one enumeration of a device on the simulated bus. Each request goes to the
 * device with the enumeration the handle was opened on, so after the device re-enumerates the
 * handle gets noDevice. Results are mapped to the platform's USB error codes and logged. After
 * each request, the handle announces any presence change the request caused.
 */
#include "VQ/VirtualDevice/SimulatedUsbBusHandle.h"

#include "VQ/VirtualDevice/HotplugRecords.h"

#include "VQ/GP/Clock.h"
#include "VQ/VHL2/bus/UsbErrorCode.h"

#include <span>
#include <utility>

namespace VQ::VirtualDevice {

namespace Code = VHL2::UsbErrorCode;

SimulatedUsbBusHandle::SimulatedUsbBusHandle(std::shared_ptr<BusAttachment> attachment,
                                             std::shared_ptr<RequestLog> log, std::uint32_t enumeration,
                                             std::uint16_t productId)
    : m_attachment(std::move(attachment))
    , m_log(std::move(log))
    , m_enumeration(enumeration)
    , m_productId(productId)
{
}

std::uint32_t SimulatedUsbBusHandle::claimInterface(std::uint8_t number)
{
    const auto description = m_attachment->device().describe(GP::clock().now());
    // A device that is gone, or that has re-enumerated since opening, gives noDevice.
    if (!description || description->enumeration != m_enumeration)
        return Code::noDevice;
    if (!findInterface(description->configDescriptor, number))
        return Code::notFound;
    // Claiming changes nothing in the device; it only checks that the interface exists and whether
    // another program holds it.
    return m_attachment->device().hostAccess() == VirtualUsbDevice::eHostAccess::heldByAnotherProgram ? Code::busy
                                                                                                      : Code::success;
}

std::uint32_t SimulatedUsbBusHandle::controlTransfer(std::uint8_t requestType, std::uint8_t request,
                                                     std::uint16_t value, std::uint16_t index, std::uint8_t* data,
                                                     std::uint16_t length, std::chrono::milliseconds timeout,
                                                     std::uint32_t& transferred)
{
    transferred = 0;
    const UsbSetup setup{requestType, request, value, index, length};
    const auto now = GP::clock().now();
    std::uint32_t code = Code::invalidParameter;
    // A length over kMaxDataLength, or a null buffer with a non-zero length, gives
    // invalidParameter without reaching the device, but is still logged.
    if (length <= kMaxDataLength && (data || length == 0)) {
        const auto result =
            m_attachment->device().controlTransfer(m_enumeration, setup, std::span(data, length), now);
        switch (result.outcome) {
        case eTransferOutcome::completed:
            transferred = result.transferred;
            code = Code::success;
            break;
        case eTransferOutcome::stalled:
            code = Code::stalled;
            break;
        case eTransferOutcome::disconnected:
            code = Code::noDevice;
            break;
        case eTransferOutcome::noResponse:
            // The caller waits out its whole timeout on the process clock, as a host would for a
            // device that does not answer.
            GP::clock().sleepFor(timeout);
            code = Code::timeout;
            break;
        }
    }
    // The entry carries the time the request started, before any sleep.
    m_log->record({RequestLog::eKind::controlTransfer, now, m_productId, setup, code});
    // The announcement comes after the transfer, because a detach or a fault may have taken the
    // device off the bus.
    m_attachment->announceChanges(GP::clock().now());
    return code;
}

std::uint32_t SimulatedUsbBusHandle::resetDevice()
{
    const auto now = GP::clock().now();
    const std::uint32_t code = m_attachment->device().reset(m_enumeration, now) ? Code::success : Code::noDevice;
    m_log->record({RequestLog::eKind::reset, now, m_productId, {}, code});
    m_attachment->announceChanges(now);
    return code;
}

} // namespace VQ::VirtualDevice
