#pragma once
// An opened device on the simulated bus, bound to the enumeration it was
// opened on: once the device has left the bus, or left and come back, every
// request fails with the device-gone code, as on a real bus.
#include "VQ/VirtualDevice/BusAttachment.h"
#include "VQ/VirtualDevice/RequestLog.h"

#include "VQ/VHL2/bus/UsbBus.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace VQ::VirtualDevice {

class SimulatedUsbBusHandle final : public VHL2::UsbBusHandle {
public:
    // Control transfers on Linux carry at most this many data bytes (usbfs).
    static constexpr std::uint16_t kMaxDataLength = 4096;

    SimulatedUsbBusHandle(std::shared_ptr<BusAttachment> attachment, std::shared_ptr<RequestLog> log,
                          std::uint32_t enumeration, std::uint16_t productId);

    // 0 for an interface of the active configuration, 2 otherwise, 1167 when
    // the device is gone.
    std::uint32_t claimInterface(std::uint8_t number) override;

    // 87 for more than 4096 data bytes or a missing buffer. A request the
    // device never finishes takes the whole timeout on the process-wide clock
    // and gives 258.
    std::uint32_t controlTransfer(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                  std::uint16_t index, std::uint8_t* data, std::uint16_t length,
                                  std::chrono::milliseconds timeout, std::uint32_t& transferred) override;

    // 0, or 1167 when the device is gone.
    std::uint32_t resetDevice() override;

private:
    const std::shared_ptr<BusAttachment> m_attachment;
    const std::shared_ptr<RequestLog> m_log;
    const std::uint32_t m_enumeration;
    const std::uint16_t m_productId;
};

} // namespace VQ::VirtualDevice
