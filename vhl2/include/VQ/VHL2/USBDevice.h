#pragma once
// One opened USB device: the channel on which every device request is built.
// Several threads may send requests on one open device at once; open and
// close belong to the owner while no other thread uses the device.
#include "VQ/VHL2/USBControlRequest.h"
#include "VQ/VHL2/USBDeviceInfo.h"
#include "VQ/VHL2/USBDeviceOSHandle.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VQ::VHL2 {

class USBDevice {
public:
    class OSImpl;

    USBDevice();
    virtual ~USBDevice();
    USBDevice(const USBDevice&) = delete;
    USBDevice& operator=(const USBDevice&) = delete;

    // Opens the interface at path and reads the device's identity; called on
    // a closed device. True whenever the path could be opened and the device
    // there has the ids the path names.
    bool open(const USBDeviceOSHandle& path);
    virtual void close();

    // Returns 0 or a UsbErrorCode (outOfMemory, timeout, ...).
    virtual std::uint32_t controlTransfer(USBControlRequest& request);

    // The vendor request 0xB3 at index 28 + n. True when 2 bytes came back;
    // value is untouched otherwise.
    bool readVendorWord(std::uint8_t n, std::uint32_t& value);

    bool isOpen() const { return m_opened; }
    // The identity read at the last opening; kept after close.
    const USBDeviceInfo& info() const { return m_info; }
    // The path of the last successful open; empty when closed.
    const std::string& path() const { return m_path; }

protected:
    // Runs inside open once the identity was read; its result is not looked at.
    virtual bool onOpened();
    OSImpl& impl() { return *m_impl; }

private:
    std::unique_ptr<OSImpl> m_impl;
    bool m_opened = false;
    std::string m_path;
    USBDeviceInfo m_info;
};

} // namespace VQ::VHL2
