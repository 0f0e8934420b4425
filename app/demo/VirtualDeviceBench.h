#pragma once
// The virtual Q4 Duo on a simulated bus, installed as the process's bus for
// the bench's lifetime, and the commands a person types to handle it.
#include "DemoOptions.h"

#include "VQ/VHL2/bus/UsbBus.h"
#include "VQ/VirtualDevice/SimulatedUsbBus.h"
#include "VQ/VirtualDevice/VirtualQ4Duo.h"

#include <memory>
#include <string>

namespace VQ::MQ4DUO::Demo {

class VirtualDeviceBench {
public:
    explicit VirtualDeviceBench(const tDemoOptions& options);

    // "plug", "plug dfu", "unplug", "fault NAME"; any thread. What happened,
    // or why nothing did.
    std::string command(const std::string& line);
    // "virtual device: firmware X.Y.Z"
    std::string firmwareLine() const;

private:
    std::shared_ptr<VirtualDevice::VirtualQ4Duo> m_device;
    VirtualDevice::SimulatedUsbBus m_bus;
    VHL2::ScopedUsbBus m_scopedBus;
};

} // namespace VQ::MQ4DUO::Demo
