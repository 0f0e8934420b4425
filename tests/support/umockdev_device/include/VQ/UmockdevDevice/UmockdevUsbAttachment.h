#pragma once
// The virtual device plugged into a port of the umockdev test bed: the second
// attachment of the device model, beside the in-process simulated bus. While
// the device is on the bus it is in sysfs with its descriptors, strings and
// udev properties, and its node answers usbdevfs through UsbdevfsHandler.
// When the device leaves the bus (detach, reset, restart after
// manifestation, disconnection) its sysfs device goes with a "remove"
// uevent; when it comes back it is added again with the descriptors of its
// new run and the next address, with an "add" uevent, as the kernel does.
// The attachment follows the device on its own, in real time: it wakes when a
// request may have changed the device, when the device said it would change
// by itself, and a few times a second besides.
#include "VQ/UmockdevDevice/UsbSysfsDevice.h"
#include "VQ/UmockdevDevice/UsbTestbed.h"
#include "VQ/UmockdevDevice/UsbdevfsHandler.h"
#include "VQ/UmockdevDevice/UsbdevfsLog.h"

#include "VQ/VirtualDevice/VirtualUsbDevice.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace VQ::UmockdevDevice {

class UmockdevUsbAttachment {
public:
    // The device appears at once when it is on the bus.
    UmockdevUsbAttachment(UsbTestbed& testbed, std::shared_ptr<VirtualDevice::VirtualUsbDevice> device,
                          std::uint8_t busNumber = 1, std::string portPath = "4");
    // Unplugs: the device leaves the test bed.
    ~UmockdevUsbAttachment();
    UmockdevUsbAttachment(const UmockdevUsbAttachment&) = delete;
    UmockdevUsbAttachment& operator=(const UmockdevUsbAttachment&) = delete;

    // Mirrors what the device has done by now, before returning.
    void update();

    // "<bus>-<port path>".
    std::string location() const;
    // Of the enumeration in sysfs now; 0 while the device is off the bus.
    std::uint8_t address() const;

    const UsbdevfsLog& log() const { return m_handler.log(); }
    UsbdevfsLog& log() { return m_handler.log(); }

private:
    struct tShown {
        std::uint32_t enumeration = 0;
        std::uint8_t address = 0;
        std::string syspath;
        tSysfsDevice sysfs;
    };

    void follow(std::stop_token stop);
    void wake();
    void mirror();
    void show(const VirtualDevice::VirtualUsbDevice::tDescription& description);
    void hide();
    tDeviceStrings enumerate(const VirtualDevice::VirtualUsbDevice::tDescription& description);

    UsbTestbed& m_testbed;
    const std::shared_ptr<VirtualDevice::VirtualUsbDevice> m_device;
    const std::uint8_t m_busNumber;
    const std::string m_portPath;
    const std::string m_parent;

    mutable std::mutex m_mutex; // what is shown
    std::optional<tShown> m_shown;

    std::mutex m_wakeMutex;
    std::condition_variable_any m_woken;
    bool m_wakeRequested = false;

    UsbdevfsHandler m_handler;
    std::jthread m_follower; // last: it stops before anything it uses goes
};

} // namespace VQ::UmockdevDevice
