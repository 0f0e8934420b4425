#pragma once
// The virtual Q4 Duo on a simulated bus, installed as the process-wide bus
// for the session's lifetime, on whatever clock is current. It watches
// downloads through the bus's request log.
#include "VQ/MQ4DUO/CLI/DownloadWatch.h"

#include "VQ/VirtualDevice/SimulatedUsbBus.h"
#include "VQ/VirtualDevice/VirtualQ4Duo.h"

#include "VQ/VHL2/bus/UsbBus.h"

#include <memory>
#include <vector>

namespace VQ::MQ4DUO::CLI {

class VirtualQ4DuoSession final : public DownloadWatch {
public:
    explicit VirtualQ4DuoSession(VirtualDevice::VirtualQ4DuoFaults faults = {},
                                 VirtualDevice::VirtualQ4DuoProfile profile = {});
    // Several devices, at ports 4, 5, ... of bus 1.
    explicit VirtualQ4DuoSession(std::vector<std::shared_ptr<VirtualDevice::VirtualQ4Duo>> devices);

    void restart() override;
    tDownloadProgress progress() const override;

    VirtualDevice::VirtualQ4Duo& device() { return *m_device; }
    const VirtualDevice::SimulatedUsbBus& bus() const { return m_bus; }

private:
    std::shared_ptr<VirtualDevice::VirtualQ4Duo> m_device;
    VirtualDevice::SimulatedUsbBus m_bus;
    VHL2::ScopedUsbBus m_scopedBus;
};

// A device that takes no time of its own: no busy time per block, no
// manifestation time, back on the bus at once. What is left is the host's.
VirtualDevice::VirtualQ4DuoProfile instantProfile();
VirtualDevice::VirtualQ4DuoFaults withoutBusyTime(VirtualDevice::VirtualQ4DuoFaults faults);

} // namespace VQ::MQ4DUO::CLI
