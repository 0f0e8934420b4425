#pragma once
// Where one found device interface is: its path, for example
// "usb#vid_1d2b&pid_2400&rev_0028#1-4.2#0" (ids, then "<bus>-<port path>",
// then the interface number). The ids can be read back from the "#vid_",
// "&pid_" and "&rev_" groups when the device itself cannot be asked.
#include <string>

namespace VQ::VHL2 {

class USBDeviceOSHandle {
public:
    USBDeviceOSHandle() = default;

    // Paths are compared and stored lower-case whatever case they come in.
    explicit USBDeviceOSHandle(std::string path);

    const std::string& path() const noexcept { return m_path; }
    bool empty() const noexcept { return m_path.empty(); }

    friend bool operator==(const USBDeviceOSHandle&, const USBDeviceOSHandle&) = default;

private:
    std::string m_path;
};

} // namespace VQ::VHL2
