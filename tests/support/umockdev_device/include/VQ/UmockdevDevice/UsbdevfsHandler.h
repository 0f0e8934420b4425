#pragma once
// Answers the usbdevfs requests that programs send to the nodes of an
// emulated device, as the kernel's usbfs driver would, with the device model
// behind them: capabilities, claiming and releasing interfaces (also the
// driver-detaching variants), control URBs (submitted, reaped, discarded),
// synchronous control transfers, SET_INTERFACE, SET_CONFIGURATION, reset and
// connection info. A control request the model never finishes stays pending
// until the program discards it. Once the enumeration a file was opened on is
// gone, every request fails with ENODEV, except reaping what had ended.
// Bulk, interrupt and isochronous transfers are not emulated.
#include "VQ/UmockdevDevice/GObjectPtr.h"
#include "VQ/UmockdevDevice/UsbdevfsLog.h"

#include "VQ/VirtualDevice/VirtualUsbDevice.h"

#include <umockdev.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VQ::UmockdevDevice {

class UsbdevfsHandler {
public:
    // An enumeration of the device and the node it is reached through.
    struct tNode {
        std::uint32_t enumeration = 0;
        std::uint8_t address = 0;
        std::string devnode;
        std::vector<std::uint8_t> configDescriptor; // the active configuration
    };

    // requestsDone is called after each request that may have made the device
    // leave or join the bus; never while the handler holds a lock.
    UsbdevfsHandler(std::shared_ptr<VirtualDevice::VirtualUsbDevice> device, std::function<void()> requestsDone);
    // Stops calling requestsDone. Files still open keep being answered.
    ~UsbdevfsHandler();
    UsbdevfsHandler(const UsbdevfsHandler&) = delete;
    UsbdevfsHandler& operator=(const UsbdevfsHandler&) = delete;

    // What umockdev attaches to the device's nodes.
    UMockdevIoctlBase* object() const { return m_object.get(); }

    void nodeShown(const tNode& node);
    // Its files get ENODEV from now on; their pending URBs end as the
    // kernel's do when a device goes away.
    void nodeHidden(const std::string& devnode);

    const UsbdevfsLog& log() const;
    UsbdevfsLog& log();

    class Core;

private:
    std::shared_ptr<Core> m_core;
    GObjectPtr<UMockdevIoctlBase> m_object;
};

} // namespace VQ::UmockdevDevice
