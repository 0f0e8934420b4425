// Paths name the interface a USBDevice opens; only the exact form the
// enumeration writes may be taken apart.
#include "VQ/GP/UsbDevicePath.h"
#include "VQ/VHL2/UsbDevicePathParser.h"

#include <gtest/gtest.h>

namespace VQ::VHL2 {
namespace {

TEST(UsbDevicePathParser, ReadsBackWhatTheEnumerationWrites)
{
    const GP::UsbDevicePathParts cases[] = {
        {0x1D2B, 0x2400, 0x0028, "1-4", 2},
        {0x1D2B, 0x2402, 0x0028, "3-1.4.2", 0},
        {0xFFFF, 0x0000, 0xABCD, "255-7.7.7.7.7.7.7", 255},
        {0x0001, 0x0002, 0x0003, "1-0", std::nullopt},
    };
    for (const auto& parts : cases) {
        const std::string path = GP::formatUsbDevicePath(parts);
        SCOPED_TRACE(path);
        EXPECT_EQ(parseUsbDevicePath(path), parts);
    }
}

TEST(UsbDevicePathParser, RefusesEverythingElse)
{
    const char* cases[] = {
        "",
        "usb#vid_1d2b&pid_2400&rev_0028#1-4",          // no interface
        "usb#vid_1d2b&pid_2400&rev_0028#1-4#",
        "usb#vid_1d2b&pid_2400#1-4#0",                 // no revision
        "usb#vid_1D2B&pid_2400&rev_0028#1-4#0",        // upper case
        "usb#vid_1d2b&pid_2400&rev_0028#1-4#00",       // leading zero
        "usb#vid_1d2b&pid_2400&rev_0028#01-4#0",
        "usb#vid_1d2b&pid_2400&rev_0028#1-4#256",      // not an interface number
        "usb#vid_1d2b&pid_2400&rev_0028#1-4#-1",
        "usb#vid_1d2b&pid_2400&rev_0028#1-4#device",
        "usb#vid_1d2g&pid_2400&rev_0028#1-4#0",        // not hex
        "usb#vid_1d2&pid_2400&rev_0028#1-4#0",
        "usb#vid_1d2b&pid_2400&rev_0028#1-256#0",      // port beyond a byte
        "usb#vid_1d2b&pid_2400&rev_0028#1-4..2#0",
        "usb#vid_1d2b&pid_2400&rev_0028#1-4.#0",
        "usb#vid_1d2b&pid_2400&rev_0028#1#0",          // no port part
        "usb#vid_1d2b&pid_2400&rev_0028#1-2-3#0",
        "usb#vid_1d2b&pid_2400&rev_0028#1.4-2#0",
        "usb#vid_1d2b&pid_2400&rev_0028#1-4#0#0",
        " usb#vid_1d2b&pid_2400&rev_0028#1-4#0",
        "usb#vid_1d2b&pid_2400&rev_0028#1-4#0 ",
        "\\\\?\\usb#vid_1d2b&pid_2400#5&1a2b3c&0&1#{3e7a9c51-0b6d-4a2f-b8c4-61d0e59f2a73}",
    };
    for (const char* path : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(parseUsbDevicePath(path), std::nullopt);
    }
}

} // namespace
} // namespace VQ::VHL2
