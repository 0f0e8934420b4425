#pragma once
// The virtual Q4 Duo plugged into port 1-4 of a fresh umockdev test bed, with
// a libusb bus of its own installed as the process-wide bus, on the real
// clock: the product's libusb code runs unmodified against it.
#include "VQ/UmockdevDevice/UmockdevUsbAttachment.h"
#include "VQ/UmockdevDevice/UsbTestbed.h"
#include "VQ/VirtualDevice/VirtualQ4Duo.h"

#include "VQ/VHL2/bus/UsbBus.h"
#include "platform/LibusbBus.h"

#include <memory>

namespace VQ::UsbKernelTesting {

struct EmulatedQ4Duo {
    explicit EmulatedQ4Duo(VirtualDevice::VirtualQ4DuoFaults faults = {}, VirtualDevice::VirtualQ4DuoProfile profile = {})
        : device(std::make_shared<VirtualDevice::VirtualQ4Duo>(std::move(profile), std::move(faults)))
    {
    }

    UmockdevDevice::UsbTestbed testbed;
    std::shared_ptr<VirtualDevice::VirtualQ4Duo> device;
    UmockdevDevice::UmockdevUsbAttachment attachment{testbed, device};
    // A context made on this test bed; the process-wide one may have been
    // made on another.
    VHL2::LibusbBus libusb;
    VHL2::ScopedUsbBus scopedBus{libusb};
};

} // namespace VQ::UsbKernelTesting
