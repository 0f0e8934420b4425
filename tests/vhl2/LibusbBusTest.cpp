// The libusb bus against whatever USB this machine has (often none at all).
#include "VQ/VHL2/bus/UsbBus.h"
#include "VQ/VHL2/bus/UsbErrorCode.h"

// Private headers of the vhl2 library.
#include "platform/LibusbBus.h"
#include "platform/LibusbError.h"

#include <libusb.h>

#include <gtest/gtest.h>

#include <set>

namespace VQ::VHL2 {
namespace {

// "4" or "1.4.2": one to seven port numbers joined by dots.
bool isPortPath(const std::string& text)
{
    // Counts the dots, and each dot must follow at least one digit. So "1.4.2" ends with ports 2
    // and digitSeen true, while "1..2", "1." and "" all fail. A run of digits is not limited in
    // length or value.
    int ports = 0;
    bool digitSeen = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digitSeen = true;
        } else if (c == '.' && digitSeen) {
            digitSeen = false;
            ++ports;
        } else {
            return false;
        }
    }
    // Two dots mean three numbers, so ports < 7 allows at most seven numbers; a trailing dot
    // leaves digitSeen false and fails.
    return digitSeen && ports < 7;
}

TEST(LibusbBus, MapsLibusbResultsToStableCodes)
{
    struct tCase {
        int libusb;
        std::uint32_t expected;
    };
    // Each libusb result must map to the fixed number shown, including non-negative byte counts
    // and an unknown negative code. IO, OTHER and anything unrecognised share one code.
    const tCase cases[] = {
        {LIBUSB_SUCCESS, 0},
        {64, 0}, // a byte count
        {LIBUSB_ERROR_TIMEOUT, 258},
        {LIBUSB_ERROR_NO_MEM, 14},
        {LIBUSB_ERROR_PIPE, 31},
        {LIBUSB_ERROR_NO_DEVICE, 1167},
        {LIBUSB_ERROR_NOT_FOUND, 2},
        {LIBUSB_ERROR_ACCESS, 5},
        {LIBUSB_ERROR_BUSY, 170},
        {LIBUSB_ERROR_OVERFLOW, 234},
        {LIBUSB_ERROR_NOT_SUPPORTED, 50},
        {LIBUSB_ERROR_INVALID_PARAM, 87},
        {LIBUSB_ERROR_INTERRUPTED, 995},
        {LIBUSB_ERROR_IO, 1117},
        {LIBUSB_ERROR_OTHER, 1117},
        {-1000, 1117}, // a code newer than us
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.libusb);
        EXPECT_EQ(usbErrorFromLibusb(c.libusb), c.expected);
    }
}

// Reads a little-endian 16-bit field: bytes {36, 0} at offset give 36. offset + 1 must lie inside
// bytes.
std::uint16_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return std::uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

TEST(LibusbBus, PresentDevicesAreWellFormedAndFoundAgainByLocation)
{
    LibusbBus bus;
    // Seeded with a stale entry so the test can see that presentDevices replaces the vector,
    // leaving it empty when it fails.
    std::vector<tUsbBusDevice> devices(1); // must be replaced, whatever the outcome
    devices[0].portPath = "stale";
    if (!bus.presentDevices(devices)) {
        EXPECT_TRUE(devices.empty());
        return;
    }
    std::set<std::string> locations;
    for (const auto& device : devices) {
        SCOPED_TRACE(device.location());
        EXPECT_NE(device.busNumber, 0);
        EXPECT_TRUE(isPortPath(device.portPath)) << device.portPath;
        EXPECT_TRUE(locations.insert(device.location()).second) << "location not unique";
        // A device descriptor always starts with length 18 and type 1.
        EXPECT_EQ(device.deviceDescriptor[0], 18);
        EXPECT_EQ(device.deviceDescriptor[1], 1);
        const auto& config = device.configDescriptor;
        if (!config.empty()) {
            ASSERT_GE(config.size(), 9u);
            EXPECT_EQ(config[0], 9);
            EXPECT_EQ(config[1], 2);
            // A configuration descriptor has 9 header bytes of type 2, and its 16-bit total length
            // at offset 2 must equal the number of bytes returned.
            EXPECT_EQ(wordAt(config, 2), config.size());
        }
        // Opening may be refused (no permission), but the device must be there.
        std::uint32_t error = 0;
        const auto handle = bus.open(device.location(), error);
        // A handle comes back exactly when error stays 0. notFound would mean a location listed a
        // moment ago could not be found again.
        EXPECT_EQ(handle != nullptr, error == 0);
        EXPECT_NE(error, UsbErrorCode::notFound);
    }
}

TEST(LibusbBus, OpenOfANonexistentLocationFails)
{
    LibusbBus bus;
    std::vector<tUsbBusDevice> devices;
    const bool busAvailable = bus.presentDevices(devices);
    // "1-" would be a root hub, which is never offered.
    for (const std::string location : {"250-9.9.9", "1-", "", "garbage", "1-1.", "-1"}) {
        SCOPED_TRACE(location);
        std::uint32_t error = 0;
        EXPECT_EQ(bus.open(location, error), nullptr);
        if (busAvailable)
            EXPECT_EQ(error, UsbErrorCode::notFound);
        else
            EXPECT_NE(error, 0u);
    }
}

// Lists one default device and refuses every open; it serves only as a distinct bus object to
// install.
class FakeBus final : public UsbBus {
public:
    bool presentDevices(std::vector<tUsbBusDevice>& out) override
    {
        out.assign(1, tUsbBusDevice{});
        return true;
    }
    std::unique_ptr<UsbBusHandle> open(const std::string&, std::uint32_t& error) override
    {
        error = UsbErrorCode::notFound;
        return nullptr;
    }
};

TEST(UsbBus, ScopedBusIsInstalledForItsLifetimeAndNests)
{
    UsbBus& original = usbBus();
    // Without any ScopedUsbBus, the process-wide bus is the libusb one.
    EXPECT_NE(dynamic_cast<LibusbBus*>(&original), nullptr);
    FakeBus outer, inner;
    {
        const ScopedUsbBus installOuter(outer);
        EXPECT_EQ(&usbBus(), &outer);
        {
            const ScopedUsbBus installInner(inner);
            EXPECT_EQ(&usbBus(), &inner);
        }
        // Leaving the inner scope restores the outer bus rather than the original, so
        // installations unwind in reverse order.
        EXPECT_EQ(&usbBus(), &outer);
    }
    EXPECT_EQ(&usbBus(), &original);
}

} // namespace
} // namespace VQ::VHL2
