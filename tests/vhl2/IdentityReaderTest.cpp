// The identity readers: what a device says it is, or what its path says when
// it cannot be asked.
#include "USBDeviceTestSupport.h"

#include "src/IdentityReaders.h"

#include <gtest/gtest.h>

namespace VQ::VHL2 {
namespace {

using namespace Testing;

// Only the three ids are filled. Tags match in either case and in any order. Hex digits are read
// up to four and stop at the first non-hex character. A tag followed by fewer than four characters
// gives 0, and a missing tag also leaves 0.
TEST(PathIdentity, ReadsTheIdGroups)
{
    struct tCase {
        const char* path;
        std::uint16_t vendorId, productId, bcdDevice;
    };
    const tCase cases[] = {
        {"usb#vid_1d2b&pid_2402&rev_0028#1-4#0", 0x1D2B, 0x2402, 0x0028},
        {"usb#vid_1d2b&pid_2400#1-4#0", 0x1D2B, 0x2400, 0},                 // no "&rev_"
        {"usb#VID_1D2B&PID_2400&REV_00FF#1-4#0", 0x1D2B, 0x2400, 0x00FF},   // read as the lower-case path
        {"\\\\?\\usb#vid_1d2b&pid_2400&mi_00#7&2a&0&0000#{guid}", 0x1D2B, 0x2400, 0},
        {"usb#vid_1d2", 0, 0, 0},                                         // three characters after the tag
        {"usb#vid_1d2b", 0x1D2B, 0, 0},                                   // four, at the very end
        {"usb#vid_12345&pid_0001", 0x1234, 0x0001, 0},                    // at most four digits
        {"usb#vid_1d#b&pid_xyzw", 0x1D, 0, 0},                            // digits end at the first other character
        {"&pid_2400#vid_1d2b", 0x1D2B, 0x2400, 0},                        // order does not matter
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        USBDeviceInfo info;
        info.serialNumber = "kept";
        readPathIdentity(c.path, info);
        EXPECT_EQ(info.vendorId, c.vendorId);
        EXPECT_EQ(info.productId, c.productId);
        EXPECT_EQ(info.bcdDevice, c.bcdDevice);
        // serialNumber set before the call must survive, so the path reader touches no other
        // field.
        EXPECT_EQ(info.serialNumber, "kept");
    }
}

// Each test gets one virtual bus and one probe; the helpers read back the requests that the probe
// sent on that bus.
class IdentityReaders : public ::testing::Test {
protected:
    // The string descriptors asked for, in order, by index.
    std::vector<std::uint8_t> stringRequests() const
    {
        // Keeps only standard GET_DESCRIPTOR requests (request 6) for descriptor type 3 in the
        // high byte of value; the low byte is the string index. Each one must ask for language
        // 0x0409 and 258 bytes, and the tests compare the order of the indices.
        std::vector<std::uint8_t> indices;
        for (const auto& entry : virtualBus.requests()) {
            if (entry.setup.request == 6 && entry.setup.value >> 8 == 3) {
                EXPECT_EQ(entry.setup.index, 0x0409);
                EXPECT_EQ(entry.setup.length, 258);
                indices.push_back(std::uint8_t(entry.setup.value));
            }
        }
        return indices;
    }

    USBDevice::OSImpl& openScripted(std::shared_ptr<ScriptedUsbDevice> device)
    {
        // The open is checked with EXPECT rather than ASSERT because this helper returns a
        // reference; the impl is returned for the test to pass to the readers.
        virtualBus.bus.attach(device, 2, "1");
        EXPECT_TRUE(probe.impl().openDevice("usb#vid_1d2b&pid_2400&rev_0028#2-1#dev"));
        return probe.impl();
    }

    VirtualBus virtualBus;
    OpenableDevice probe;
};

TEST_F(IdentityReaders, DescriptorIdentityAsksProductManufacturerSerialInThatOrder)
{
    virtualBus.plugQ4Duo();
    ASSERT_TRUE(probe.impl().openDevice(q4Device));
    USBDeviceInfo info;
    ASSERT_TRUE(readDescriptorIdentity(probe.impl(), info, true));
    EXPECT_EQ(info, (USBDeviceInfo{0x1D2B, 0x2400, 0x0028, "Mixora", "Q4 Duo", "MQ4D-000123"}));
    // With the device's indices 1 for the manufacturer, 2 for the product and 3 for the serial,
    // this reader asks in the order product, manufacturer, serial.
    EXPECT_EQ(stringRequests(), (std::vector<std::uint8_t>{2, 1, 3}));
    // The first request is the device descriptor: requestType 0x80 for a device-to-host standard
    // request, value 0x0100 for descriptor type 1 index 0, length 18.
    const auto first = virtualBus.requests().front().setup;
    EXPECT_EQ(first.requestType, 0x80);
    EXPECT_EQ(first.value, 0x0100);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.length, 18);
}

TEST_F(IdentityReaders, HidIdentityAsksManufacturerFirst)
{
    virtualBus.plugQ4Duo();
    ASSERT_TRUE(probe.impl().openDevice(q4Device));
    USBDeviceInfo info;
    ASSERT_TRUE(readHidIdentity(probe.impl(), info, true));
    EXPECT_EQ(info, (USBDeviceInfo{0x1D2B, 0x2400, 0x0028, "Mixora", "Q4 Duo", "MQ4D-000123"}));
    EXPECT_EQ(stringRequests(), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(IdentityReaders, WithoutStringsOnlyTheDeviceDescriptorIsAsked)
{
    virtualBus.plugQ4Duo();
    ASSERT_TRUE(probe.impl().openDevice(q4Device));
    USBDeviceInfo info;
    info.product = "left alone";
    ASSERT_TRUE(readDescriptorIdentity(probe.impl(), info, false));
    EXPECT_EQ(info.productId, 0x2400);
    EXPECT_EQ(info.product, "left alone");
    // One control transfer in all means no string was fetched when the flag is false.
    EXPECT_EQ(virtualBus.bus.controlTransferCount(), 1u);
}

TEST_F(IdentityReaders, ShortOrRefusedDeviceDescriptorFailsAndLeavesInfoAlone)
{
    // Length 0 scripts nothing, so the request is refused; 17 bytes of 0x55 answers one byte
    // short. Each pass builds its own bus and probe, shadowing the fixture's, so the two runs
    // share no requests.
    for (const std::size_t length : {0, 17}) {
        SCOPED_TRACE(length);
        VirtualBus bus;
        auto device = std::make_shared<ScriptedUsbDevice>(0x1D2B, 0x2400, 0x0028);
        if (length > 0)
            device->scriptDescriptor(1, 0, 0, std::vector<std::uint8_t>(length, 0x55));
        bus.bus.attach(device, 2, "1");
        OpenableDevice probe;
        ASSERT_TRUE(probe.impl().openDevice("usb#vid_1d2b&pid_2400&rev_0028#2-1#dev"));
        USBDeviceInfo info{1, 2, 3, "m", "p", "s"};
        EXPECT_FALSE(readDescriptorIdentity(probe.impl(), info, true));
        EXPECT_FALSE(readHidIdentity(probe.impl(), info, true));
        EXPECT_EQ(info, (USBDeviceInfo{1, 2, 3, "m", "p", "s"}));
    }
}

TEST_F(IdentityReaders, StringsThatCannotBeReadComeBackEmpty)
{
    auto device = std::make_shared<ScriptedUsbDevice>(0x1D2B, 0x2400, 0x0028);
    device->answerDeviceDescriptor(/*manufacturer*/ 0, /*product*/ 5, /*serial*/ 6);
    // Two bytes is below the four-byte minimum, so the product comes back empty without failing
    // the read. The manufacturer index 0 is never requested.
    device->scriptDescriptor(3, 5, 0x0409, {2, 3}); // fewer than 4 bytes
    // Index 6 stalls.
    auto& impl = openScripted(device);
    USBDeviceInfo info{0, 0, 0, "old", "old", "old"};
    ASSERT_TRUE(readDescriptorIdentity(impl, info, true));
    // The ids still come from the device descriptor, while all three strings change from old to
    // empty.
    EXPECT_EQ(info, (USBDeviceInfo{0x1D2B, 0x2400, 0x0028, "", "", ""}));
    EXPECT_EQ(stringRequests(), (std::vector<std::uint8_t>{5, 6})); // index 0: nothing to ask
}

TEST_F(IdentityReaders, StringReaderTakesOnlyWhatArrived)
{
    auto device = std::make_shared<ScriptedUsbDevice>(0x1D2B, 0x2400, 0x0028);
    // Traces: bLength 255 with two units received gives "OK"; bLength 7 keeps two whole units; the
    // lone 0xD800 is dropped, leaving "x".
    device->scriptDescriptor(3, 1, 0x0409, {255, 3, 'O', 0, 'K', 0});   // bLength far beyond the answer
    device->scriptDescriptor(3, 2, 0x0409, {7, 3, 'A', 0, 'B', 0, 'C'}); // odd length
    device->scriptDescriptor(3, 3, 0x0409, {6, 3, 0x00, 0xD8, 'x', 0});  // lone surrogate
    auto& impl = openScripted(device);
    const std::pair<std::uint8_t, std::string> cases[] = {{1, "OK"}, {2, "AB"}, {3, "x"}};
    for (const auto& [index, expected] : cases) {
        SCOPED_TRACE(int(index));
        std::string text = "before";
        ASSERT_TRUE(readStringDescriptor(impl, index, text));
        EXPECT_EQ(text, expected);
    }
    std::string text = "before";
    // On failure the output string keeps its earlier value.
    EXPECT_FALSE(readStringDescriptor(impl, 4, text)); // stalls
    EXPECT_EQ(text, "before");
}

} // namespace
} // namespace VQ::VHL2
