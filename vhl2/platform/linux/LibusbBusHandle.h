#pragma once
// One device opened through libusb.
#include "VQ/VHL2/bus/UsbBus.h"
#include "platform/linux/LibusbResources.h"

#include <map>
#include <mutex>

namespace VQ::VHL2 {

// libusb's synchronous calls may be made from several threads on one handle;
// only the record of claimed interfaces needs a lock of its own.
class LibusbBusHandle final : public UsbBusHandle {
public:
    LibusbBusHandle(std::shared_ptr<libusb_context> context, LibusbDeviceHandle handle);
    ~LibusbBusHandle() override;

    std::uint32_t claimInterface(std::uint8_t number) override;

    // libusb cancels the transfer itself when timeout runs out, on the real
    // clock. A timeout below 1 ms is taken as 1 ms: libusb reads 0 as no bound.
    std::uint32_t controlTransfer(std::uint8_t requestType, std::uint8_t request,
                                  std::uint16_t value, std::uint16_t index,
                                  std::uint8_t* data, std::uint16_t length,
                                  std::chrono::milliseconds timeout,
                                  std::uint32_t& transferred) override;

    // A device that comes back from the reset with other descriptors (DFU mode
    // left, new firmware running) is another device to libusb, which reports
    // that as "not found". That is the outcome we reset for, so it is 0; the
    // caller finds the device again on the bus.
    std::uint32_t resetDevice() override;

private:
    // Declared in the order of construction; destruction releases the claimed
    // interfaces, then closes the device, then lets the context go.
    std::shared_ptr<libusb_context> m_context;
    LibusbDeviceHandle m_handle;
    std::mutex m_claimsMutex;
    std::map<std::uint8_t, LibusbClaimedInterface> m_claims;
};

} // namespace VQ::VHL2
