/*
 * Tests the USB device-path text: ids as four lower-case hex digits, a location of bus and port
 * chain, and the interface number or "dev". deviceInterfaceRecordFromUevent builds a record from
 * five uevent properties. Here they are, in order, the device type, the sysfs path, the
 * vendor/product/revision triple in hex, the device class triple and the interface class triple.
 * Each malformed case must give no record.
 */
#include "VQ/GP/UsbDevicePath.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace VQ::GP {
namespace {

TEST(UsbDevicePath, FormatsIdsAsFourLowerCaseHexDigits)
{
    // The last field is the interface number in decimal, as 255 shows below, or "dev" when there
    // is none.
    EXPECT_EQ(formatUsbDevicePath({0x1D2B, 0x2400, 0x0028, "1-1.4", 0}), "usb#vid_1d2b&pid_2400&rev_0028#1-1.4#0");
    EXPECT_EQ(formatUsbDevicePath({0x0001, 0xABCD, 0x1000, "3-2", std::nullopt}),
              "usb#vid_0001&pid_abcd&rev_1000#3-2#dev");
    EXPECT_EQ(formatUsbDevicePath({0xFFFF, 0, 0, "10-1.2.3", 255}), "usb#vid_ffff&pid_0000&rev_0000#10-1.2.3#255");
}

TEST(UsbDevicePath, LocationJoinsBusAndPortChain)
{
    const std::array<std::uint8_t, 3> chain{1, 4, 12};
    // Ports join with dots after "bus-", and an empty chain, as for a root hub, gives port 0.
    EXPECT_EQ(usbLocation(1, chain), "1-1.4.12");
    EXPECT_EQ(usbLocation(2, std::span<const std::uint8_t>(chain).first(1)), "2-1");
    EXPECT_EQ(usbLocation(3, {}), "3-0");
}

struct tUeventCase {
    const char* name;
    UsbUeventProperties properties;
    std::optional<std::string> path;
    std::uint8_t cls = 0, subClass = 0, protocol = 0;
};

TEST(UsbDevicePath, RecordFromUeventProperties)
{
    // The location comes from the path's last segment before any colon, and the interface number
    // from after "1." past that colon; "usb3" alone reads as bus 3, port 0. A device takes the
    // device class triple and an interface the interface triple. Short revisions pad to four
    // digits, so "28" becomes "0028" and "100" becomes "0100".
    const std::vector<tUeventCase> cases = {
        {"dfu interface",
         {"usb_interface", "/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.4/1-1.4:1.2", "1d2b/2400/28", "0/0/0", "254/1/2"},
         "usb#vid_1d2b&pid_2400&rev_0028#1-1.4#2", 254, 1, 2},
        {"device itself takes the device class",
         {"usb_device", "/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.4", "1d2b/2402/100", "239/2/1", ""},
         "usb#vid_1d2b&pid_2402&rev_0100#1-1.4#dev", 239, 2, 1},
        {"root hub device", {"usb_device", "/devices/pci0000:00/usb3", "1d6b/3/606", "9/0/3", ""},
         "usb#vid_1d6b&pid_0003&rev_0606#3-0#dev", 9, 0, 3},
        {"root hub interface", {"usb_interface", "/devices/pci0000:00/usb3/3-0:1.0", "1d6b/3/606", "9/0/3", "9/0/0"},
         "usb#vid_1d6b&pid_0003&rev_0606#3-0#0", 9, 0, 0},
        {"upper-case hex and two-digit interface",
         {"usb_interface", "/devices/x/2-3/2-3:1.10", "1D2B/ABCD/FFFF", "", "255/255/255"},
         "usb#vid_1d2b&pid_abcd&rev_ffff#2-3#10", 255, 255, 255},
        {"other devtype", {"usb_endpoint", "/devices/x/1-1", "1d2b/2400/28", "0/0/0", "0/0/0"}, std::nullopt},
        {"no product", {"usb_interface", "/devices/x/1-1/1-1:1.0", "", "", "3/0/0"}, std::nullopt},
        {"id above 16 bits", {"usb_device", "/devices/x/1-1", "11d2b/2400/28", "0/0/0", ""}, std::nullopt},
        {"class above 255", {"usb_interface", "/devices/x/1-1/1-1:1.0", "1d2b/2400/28", "", "256/0/0"}, std::nullopt},
        {"two fields", {"usb_interface", "/devices/x/1-1/1-1:1.0", "1d2b/2400", "", "3/0/0"}, std::nullopt},
        {"four fields", {"usb_interface", "/devices/x/1-1/1-1:1.0", "1d2b/2400/28", "", "3/0/0/1"}, std::nullopt},
        {"interface without number", {"usb_interface", "/devices/x/1-1/1-1:1.", "1d2b/2400/28", "", "3/0/0"},
         std::nullopt},
        {"interface name without colon", {"usb_interface", "/devices/x/1-1", "1d2b/2400/28", "", "3/0/0"},
         std::nullopt},
        {"not a port chain", {"usb_device", "/devices/x/1-1..2", "1d2b/2400/28", "0/0/0", ""}, std::nullopt},
        {"path text injected", {"usb_device", "/devices/x/1-1#x", "1d2b/2400/28", "0/0/0", ""}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = deviceInterfaceRecordFromUevent(c.properties);
        // Asserts so that, in a case which should give no record, the case stops before any field
        // of the record is read.
        ASSERT_EQ(record.has_value(), c.path.has_value());
        if (!record)
            continue;
        EXPECT_EQ(record->devicePath, *c.path);
        // Every record, device or interface, carries deviceType 5 and a default-constructed Guid.
        EXPECT_EQ(record->deviceType, 5u);
        EXPECT_EQ(record->classGuid, Guid{});
        EXPECT_EQ(record->interfaceClass, c.cls);
        EXPECT_EQ(record->interfaceSubClass, c.subClass);
        EXPECT_EQ(record->interfaceProtocol, c.protocol);
    }
}

} // namespace
} // namespace VQ::GP
