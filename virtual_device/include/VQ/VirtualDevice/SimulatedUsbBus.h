#pragma once
// The in-process USB bus of the virtual device: the device layer's bus
// interface over software devices plugged into places on it. Every delay a
// device has runs on the process-wide clock, read when the bus is asked, so
// that a whole update runs in virtual time under a VirtualClock. Arrivals and
// removals are announced when the bus notices them (on any call, or update()).
#include "VQ/VirtualDevice/BusAttachment.h"
#include "VQ/VirtualDevice/HotplugRecords.h"
#include "VQ/VirtualDevice/RequestLog.h"
#include "VQ/VirtualDevice/VirtualUsbDevice.h"

#include "VQ/VHL2/bus/UsbBus.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VQ::VirtualDevice {

class SimulatedUsbBus final : public VHL2::UsbBus {
public:
    explicit SimulatedUsbBus(HotplugAnnounce announce = announceToPlatform, std::size_t logCapacity = 1024);

    // Plugs a device into "<bus>-<port path>"; false when the place is taken.
    bool attach(std::shared_ptr<VirtualUsbDevice> device, std::uint8_t busNumber = 1, std::string portPath = "4");

    bool presentDevices(std::vector<VHL2::tUsbBusDevice>& out) override;
    // Error 2 when no device is present at location.
    std::unique_ptr<VHL2::UsbBusHandle> open(const std::string& location, std::uint32_t& error) override;

    // Announces the arrivals and removals that have happened by now.
    void update();

    std::uint64_t controlTransferCount() const { return m_log->controlTransferCount(); }
    std::uint64_t resetCount() const { return m_log->resetCount(); }
    // The newest requests, oldest first.
    std::vector<RequestLog::tEntry> requestLog() const { return m_log->entries(); }
    void clearRequestLog() { m_log->clear(); }

private:
    std::vector<std::shared_ptr<BusAttachment>> attachments() const;

    const HotplugAnnounce m_announce;
    const std::shared_ptr<RequestLog> m_log;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<BusAttachment>> m_attachments;
};

} // namespace VQ::VirtualDevice
