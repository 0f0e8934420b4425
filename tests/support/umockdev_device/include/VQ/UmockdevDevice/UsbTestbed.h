#pragma once
// The umockdev test bed the emulated USB devices live in: a private sysfs
// tree, /dev nodes and uevent stream that every program of this process, and
// every child it starts afterwards, sees in place of the kernel's, as long as
// it runs under umockdev's preload library (see UmockdevPreload.h). One test
// bed per process at a time; it must outlive the attachments made on it.
// Thread-safe.
#include "VQ/UmockdevDevice/GObjectPtr.h"
#include "VQ/UmockdevDevice/UsbSysfsDevice.h"

#include <umockdev.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace VQ::UmockdevDevice {

class UsbTestbed {
public:
    // Sets UMOCKDEV_DIR: make it before starting threads that read the
    // environment (libusb, udev).
    UsbTestbed();
    ~UsbTestbed();
    UsbTestbed(const UsbTestbed&) = delete;
    UsbTestbed& operator=(const UsbTestbed&) = delete;

    const std::string& rootDir() const { return m_rootDir; }

    // The bus's root hub, added on first use: the parent of its devices.
    std::string rootHub(std::uint8_t busNumber);
    // Addresses as the kernel hands them out on one bus: the next free one
    // after the last, wrapping from 127 to 2.
    std::uint8_t nextAddress(std::uint8_t busNumber);

    // Adds the device below parentSyspath, its node answered by handler (none:
    // a plain file), and its interfaces, each with its "add" uevent after its
    // attributes are in place. Returns the device's syspath.
    std::string show(const tSysfsDevice& device, const std::string& parentSyspath, UMockdevIoctlBase* handler);
    // Takes the node away, announces the removal of the interfaces and then of
    // the device, and deletes them from sysfs.
    void hide(const std::string& syspath, const tSysfsDevice& device);

    // Where a path of the emulated system ("/dev/bus/usb/001/002") is in the
    // test bed's own folder.
    std::string hostPath(const std::string& path) const;

private:
    std::string addNode(const tSysfsNode& node, const std::string& parentSyspath);

    std::mutex m_mutex;
    GObjectPtr<UMockdevTestbed> m_testbed;
    std::string m_rootDir;
    std::map<std::uint8_t, std::string> m_rootHubs;
    std::map<std::uint8_t, std::uint8_t> m_lastAddress;
};

} // namespace VQ::UmockdevDevice
