// What a libusb program sees of the emulated device: sysfs, usbfs and the
// uevents as the kernel gives them, with the device model behind them.
#include "EmulatedQ4Duo.h"
#include "RawLibusb.h"

#include "VQ/VirtualDevice/Dfu.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <future>
#include <iterator>

namespace VQ::UsbKernelTesting {
namespace {

using namespace std::chrono_literals;
using VirtualDevice::VirtualQ4DuoFaults;
namespace Dfu = VirtualDevice::Dfu;

// These are the product ids the emulated device reports in normal operation and in DFU mode. A
// detach moves it from the first to the second, and a reset in DFU mode moves it back.
constexpr std::uint16_t kNormalId = 0x2400;
constexpr std::uint16_t kDfuId = 0x2402;
// This is the DFU run-time interface in normal operation; in DFU mode the tests address interface
// 0 instead.
constexpr std::uint8_t kRuntimeInterface = 2;
// This is the timeout of every libusb control transfer here. The discard test expects the download
// to have stayed pending for nearly all of it.
constexpr unsigned int kTimeoutMs = 500;

// Takes the fault set by value and only turns on the start in DFU mode, so any other faults the
// caller set are kept.
VirtualQ4DuoFaults inDfuMode(VirtualQ4DuoFaults faults = {})
{
    faults.startsInDfuMode = true;
    return faults;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sends DFU GETSTATUS to the given interface and returns libusb's result, 6 on success. The tests
// then read the state from status[4].
int getStatus(libusb_device_handle* handle, std::uint8_t interface, std::array<std::uint8_t, 6>& status)
{
    return libusb_control_transfer(handle, Dfu::requestTypeIn, Dfu::GetStatus, 0, interface, status.data(),
                                   std::uint16_t(status.size()), kTimeoutMs);
}

// q4 and host start empty, so each test picks its faults and then calls plug before anything else.
struct UsbdevfsEmulation : ::testing::Test {
    // The device's one opening, as a host program makes it.
    VHL2::LibusbDeviceHandle openDevice(std::uint16_t productId)
    {
        // Waits up to 3 s for the product id to be listed, then opens it by its bus address. The
        // handle is null when the device never shows up.
        const auto listed = host->waitFor(productId, 3s);
        if (!listed)
            return nullptr;
        return host->open(listed->address);
    }

    void plug(VirtualQ4DuoFaults faults = {})
    {
        // The emulated device goes in before the host, so the host's first listing already sees
        // it; the sysfs test counts two devices right after plug.
        q4.emplace(faults);
        host.emplace();
    }

    // q4 is declared before host, so it is destroyed after it: the libusb side is torn down while
    // the emulated device still exists.
    std::optional<EmulatedQ4Duo> q4;
    std::optional<RawLibusb> host;
};

TEST_F(UsbdevfsEmulation, TheDeviceIsInSysfsAsTheKernelShowsIt)
{
    plug();
    const auto devices = host->devices();
    ASSERT_EQ(devices.size(), 2u) << "the root hub and the device";
    // Port path 4 on bus 1 is the sysfs directory 1-4 read below.
    const auto device = std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.portPath == "4"; });
    ASSERT_NE(device, devices.end());
    EXPECT_EQ(device->bus, 1);
    EXPECT_EQ(device->address, 2);
    EXPECT_EQ(device->descriptor.idVendor, 0x1D2B);
    EXPECT_EQ(device->descriptor.idProduct, kNormalId);
    EXPECT_EQ(device->descriptor.bcdDevice, 0x0028);

    // What libusb parsed from sysfs is what the device answers on the wire.
    const auto description = q4->device->describe(GP::clock().now());
    ASSERT_TRUE(description);
    auto handle = host->open(device->address);
    ASSERT_TRUE(handle);
    // 512 bytes is only an upper bound; the buffer is cut to the returned length before it is
    // compared.
    std::vector<std::uint8_t> config(512);
    const int length = libusb_get_descriptor(handle.get(), LIBUSB_DT_CONFIG, 0, config.data(), int(config.size()));
    ASSERT_GT(length, 0);
    config.resize(std::size_t(length));
    EXPECT_EQ(config, description->configDescriptor);
    const std::string sysfs = q4->testbed.rootDir() + "/sys/bus/usb/devices/1-4/";
    const std::string descriptors = readFile(sysfs + "descriptors");
    // The sysfs descriptors file holds the device descriptor followed by the configuration
    // descriptor, so the expected bytes are built in that order.
    std::vector<std::uint8_t> expected(description->deviceDescriptor.begin(), description->deviceDescriptor.end());
    expected.insert(expected.end(), config.begin(), config.end());
    EXPECT_EQ(std::vector<std::uint8_t>(descriptors.begin(), descriptors.end()), expected);

    // The strings the kernel read at enumeration are those on the wire.
    std::array<unsigned char, 64> serial{};
    // String index 3 gives the serial number. It is checked both on the wire and in the sysfs
    // serial file.
    ASSERT_GT(libusb_get_string_descriptor_ascii(handle.get(), 3, serial.data(), int(serial.size())), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(serial.data()), "MQ4D-000123");
    EXPECT_EQ(readFile(sysfs + "serial"), "MQ4D-000123\n");
    EXPECT_EQ(readFile(sysfs + "bcdDevice"), "0028\n");
    // Interface 2 has class 0xFE, the application-specific class that the DFU run-time interface
    // uses.
    EXPECT_EQ(readFile(sysfs + "1-4:1.2/bInterfaceClass"), "fe\n");
}

TEST_F(UsbdevfsEmulation, ControlTransfersEndAsTheDeviceEndsThem)
{
    plug();
    auto handle = openDevice(kNormalId);
    ASSERT_TRUE(handle);
    struct tCase {
        const char* what;
        std::uint8_t requestType, request;
        std::uint16_t value, index, length;
        int expected; // byte count or libusb error
    };
    // A 64-byte read of the 18-byte device descriptor still gives 18, because the device ends the
    // data stage short. Vendor request 0xB3 answers at index 28 but stalls at 40. Descriptor type
    // 0x0F does not exist and stalls. A class request to interface 7 fails with IO, not PIPE.
    const tCase cases[] = {
        {"device descriptor", 0x80, 6, 0x0100, 0, 18, 18},
        {"longer than the descriptor", 0x80, 6, 0x0100, 0, 64, 18},
        {"vendor word 28", 0xC0, 0xB3, 0, 28, 2, 2},
        {"vendor word out of range", 0xC0, 0xB3, 0, 40, 2, LIBUSB_ERROR_PIPE},
        {"no such descriptor", 0x80, 6, 0x0F00, 0, 16, LIBUSB_ERROR_PIPE},
        {"run-time DFU status", Dfu::requestTypeIn, Dfu::GetStatus, 0, kRuntimeInterface, 6, 6},
        {"class request to a missing interface", Dfu::requestTypeIn, Dfu::GetStatus, 0, 7, 6, LIBUSB_ERROR_IO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is filled with 0xEE; only the returned count or error is checked, not the
        // data.
        std::vector<std::uint8_t> data(c.length, 0xEE);
        EXPECT_EQ(libusb_control_transfer(handle.get(), c.requestType, c.request, c.value, c.index, data.data(),
                                          c.length, kTimeoutMs),
                  c.expected);
    }
    std::array<std::uint8_t, 6> status{};
    // After the two stalls the run-time interface still answers, in appIdle.
    ASSERT_EQ(getStatus(handle.get(), kRuntimeInterface, status), 6);
    EXPECT_EQ(status[4], Dfu::appIdle);

    // Stalls came from the device; the request to a missing interface never
    // reached it: usbfs refused it at submission.
    const auto transfers = q4->attachment.log().transfers();
    // usbfs reports a stall as -EPIPE. The two logged stalls are the out-of-range vendor word and
    // the missing descriptor.
    EXPECT_EQ(std::count_if(transfers.begin(), transfers.end(), [](const auto& t) { return t.status == -EPIPE; }), 2);
    EXPECT_TRUE(std::none_of(transfers.begin(), transfers.end(), [](const auto& t) { return t.setup.index == 7; }));
}

TEST_F(UsbdevfsEmulation, AnInterfaceBelongsToOneOpeningUntilItLetsGo)
{
    plug();
    auto first = openDevice(kNormalId);
    auto second = openDevice(kNormalId);
    ASSERT_TRUE(first && second);
    // With auto-detach on, libusb claims an interface through usbfs's disconnect-and-claim path,
    // which gives the results checked below.
    libusb_set_auto_detach_kernel_driver(first.get(), 1);
    libusb_set_auto_detach_kernel_driver(second.get(), 1);
    ASSERT_EQ(libusb_claim_interface(first.get(), kRuntimeInterface), LIBUSB_SUCCESS);
    // An interface can be claimed by only one opening at a time, so the second handle gets BUSY
    // while the first holds it.
    EXPECT_EQ(libusb_claim_interface(second.get(), kRuntimeInterface), LIBUSB_ERROR_BUSY);
    // A request to somebody else's interface is refused before it goes out.
    std::array<std::uint8_t, 6> status{};
    EXPECT_EQ(getStatus(second.get(), kRuntimeInterface, status), LIBUSB_ERROR_IO);
    // Claiming with the driver detached first: an interface that is not there is a bad argument.
    EXPECT_EQ(libusb_claim_interface(second.get(), 7), LIBUSB_ERROR_INVALID_PARAM);

    // Closing lets go, and the next request claims the interface by itself.
    first.reset();
    // The first request on the second handle claims the interface for it implicitly, which is why
    // the third opening is refused below.
    EXPECT_EQ(getStatus(second.get(), kRuntimeInterface, status), 6);
    EXPECT_EQ(libusb_kernel_driver_active(second.get(), kRuntimeInterface), 0) << "usbfs is no kernel driver";
    auto third = openDevice(kNormalId);
    ASSERT_TRUE(third);
    EXPECT_EQ(libusb_claim_interface(third.get(), kRuntimeInterface), LIBUSB_ERROR_BUSY);
}

TEST_F(UsbdevfsEmulation, ARequestTheDeviceNeverEndsIsDiscardedAtTheTimeOut)
{
    VirtualQ4DuoFaults faults = inDfuMode();
    // Block 0 is the first download block, so the device never answers the very first DNLOAD.
    faults.noResponseAtBlock = 0;
    plug(faults);
    auto handle = openDevice(kDfuId);
    ASSERT_TRUE(handle);
    std::vector<std::uint8_t> block(4096, 0x5A);
    EXPECT_EQ(libusb_control_transfer(handle.get(), Dfu::requestTypeOut, Dfu::Dnload, 0, 0, block.data(),
                                      std::uint16_t(block.size()), kTimeoutMs),
              LIBUSB_ERROR_TIMEOUT);
    const auto transfers = q4->attachment.log().transfers();
    ASSERT_FALSE(transfers.empty());
    const auto& download = transfers.back();
    EXPECT_EQ(download.setup.request, Dfu::Dnload);
    // -ENOENT is the status of a URB that the host discarded, which libusb does once its timeout
    // expires.
    EXPECT_EQ(download.status, -ENOENT) << "discarded";
    // 450 ms leaves a 50 ms margin below kTimeoutMs of 500.
    EXPECT_GE(download.ended - download.submitted, 450ms) << "pending until libusb gave up on it";

    // The device never took the block and still answers.
    std::array<std::uint8_t, 6> status{};
    ASSERT_EQ(getStatus(handle.get(), 0, status), 6);
    // The state is dfuIdle, because the discarded block never moved the device on.
    EXPECT_EQ(status[4], Dfu::dfuIdle);
    EXPECT_TRUE(q4->device->receivedImage().empty());
}

TEST_F(UsbdevfsEmulation, DetachReEnumeratesTheDeviceAtTheNextAddress)
{
    plug();
    auto handle = openDevice(kNormalId);
    ASSERT_TRUE(handle);
    // DFU_DETACH carries its detach timeout in wValue, here 255 ms. The device then leaves the bus
    // by itself.
    ASSERT_EQ(libusb_control_transfer(handle.get(), Dfu::requestTypeOut, Dfu::Detach, 255, kRuntimeInterface,
                                      nullptr, 0, kTimeoutMs),
              0);
    std::array<std::uint8_t, 6> status{};
    // The old handle is dead at once: requests on it give NO_DEVICE.
    EXPECT_EQ(getStatus(handle.get(), kRuntimeInterface, status), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_TRUE(host->waitUntilGone(kNormalId, 3s));

    const auto back = host->waitFor(kDfuId, 5s);
    ASSERT_TRUE(back);
    // The re-enumerated device gets the next address, 3, on the same port 4, and the attachment's
    // own address agrees.
    EXPECT_EQ(back->address, 3);
    EXPECT_EQ(back->portPath, "4");
    EXPECT_EQ(q4->attachment.address(), 3);
    auto dfu = host->open(back->address);
    ASSERT_TRUE(dfu);
    ASSERT_EQ(getStatus(dfu.get(), 0, status), 6);
    EXPECT_EQ(status[4], Dfu::dfuIdle);
}

TEST_F(UsbdevfsEmulation, AResetThatChangesTheDeviceReEnumeratesIt)
{
    plug(inDfuMode());
    auto handle = openDevice(kDfuId);
    ASSERT_TRUE(handle);
    ASSERT_EQ(libusb_claim_interface(handle.get(), 0), LIBUSB_SUCCESS);
    // The kernel finds other descriptors after the reset and lets the old
    // device go; libusb reports that as not found.
    EXPECT_EQ(libusb_reset_device(handle.get()), LIBUSB_ERROR_NOT_FOUND);
    EXPECT_TRUE(host->waitUntilGone(kDfuId, 3s));
    const auto back = host->waitFor(kNormalId, 5s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->descriptor.bcdDevice, 0x0028) << "no image was manifested";

    // In plain normal operation a reset changes nothing.
    auto normal = host->open(back->address);
    ASSERT_TRUE(normal);
    // The descriptors are the same after the reset, so the handle stays valid and the address does
    // not change.
    EXPECT_EQ(libusb_reset_device(normal.get()), LIBUSB_SUCCESS);
    EXPECT_EQ(q4->attachment.address(), back->address);
}

TEST_F(UsbdevfsEmulation, ADeviceThatDropsOffDuringARequestIsGone)
{
    VirtualQ4DuoFaults faults = inDfuMode();
    faults.disconnectAtBlock = 0;
    plug(faults);
    auto handle = openDevice(kDfuId);
    ASSERT_TRUE(handle);
    std::vector<std::uint8_t> block(64, 1);
    EXPECT_EQ(libusb_control_transfer(handle.get(), Dfu::requestTypeOut, Dfu::Dnload, 0, 0, block.data(),
                                      std::uint16_t(block.size()), kTimeoutMs),
              LIBUSB_ERROR_NO_DEVICE);
    // -ESHUTDOWN is the status of a URB that ended because the device went away.
    EXPECT_EQ(q4->attachment.log().transfers().back().status, -ESHUTDOWN);
    EXPECT_TRUE(host->waitUntilGone(kDfuId, 3s));
    // The attachment holds address 0 once the device is gone.
    EXPECT_EQ(q4->attachment.address(), 0);
    // The handle outlives the device, and later calls on it give NO_DEVICE.
    EXPECT_EQ(libusb_claim_interface(handle.get(), 0), LIBUSB_ERROR_NO_DEVICE);
}

// The node opened as a program without libusb opens it.
class DeviceNode {
public:
    // A failed open leaves m_fd negative; isOpen and the destructor both check for that.
    explicit DeviceNode(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~DeviceNode()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DeviceNode(const DeviceNode&) = delete;
    DeviceNode& operator=(const DeviceNode&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The ioctl's result, or -errno.
    template <typename T>
    int request(unsigned long code, T argument) const
    {
        // errno is read straight after the failing ioctl, before any other call can overwrite it.
        const int result = ::ioctl(m_fd, code, argument);
        return result < 0 ? -errno : result;
    }

private:
    int m_fd;
};

TEST_F(UsbdevfsEmulation, SynchronousControlTransfersWaitOutTheirTimeOut)
{
    VirtualQ4DuoFaults faults = inDfuMode();
    faults.noResponseAtBlock = 0;
    plug(faults);
    // Bus 1, address 2 is where the emulated device sits after plug, as the sysfs test shows.
    const DeviceNode node("/dev/bus/usb/001/002");
    ASSERT_TRUE(node.isOpen());
    std::array<std::uint8_t, 64> data{};
    // The fields follow usbdevfs_ctrltransfer order: bRequestType, bRequest, wValue, wIndex,
    // wLength, timeout in ms, data.
    usbdevfs_ctrltransfer descriptor{0x80, 6, 0x0100, 0, 64, 500, data.data()};
    EXPECT_EQ(node.request(USBDEVFS_CONTROL, &descriptor), 18);
    EXPECT_EQ(data[0], 18);
    // Bytes 10 and 11 of the device descriptor hold idProduct, little-endian; here it is the
    // DFU-mode id.
    EXPECT_EQ(data[10] | data[11] << 8, kDfuId);
    usbdevfs_ctrltransfer missing{0x80, 6, 0x0F00, 0, 16, 500, data.data()};
    // On a synchronous request a stall comes back from the ioctl itself as -EPIPE.
    EXPECT_EQ(node.request(USBDEVFS_CONTROL, &missing), -EPIPE);

    // The download is never answered, so the ioctl blocks for its whole 200 ms timeout and then
    // returns -ETIMEDOUT.
    usbdevfs_ctrltransfer block{Dfu::requestTypeOut, Dfu::Dnload, 0, 0, 64, 200, data.data()};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(node.request(USBDEVFS_CONTROL, &block), -ETIMEDOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    usbdevfs_connectinfo info{};
    EXPECT_EQ(node.request(USBDEVFS_CONNECTINFO, &info), 0);
    // The device is still connected at address 2 after the timed-out request.
    EXPECT_EQ(info.devnum, 2u);
}

TEST_F(UsbdevfsEmulation, ABlockingReapEndsWhenTheDeviceGoes)
{
    VirtualQ4DuoFaults faults = inDfuMode();
    faults.noResponseAtBlock = 0;
    plug(faults);
    const DeviceNode node("/dev/bus/usb/001/002");
    ASSERT_TRUE(node.isOpen());
    // A control URB carries its 8-byte setup packet in front of the data. Here that is DNLOAD with
    // wValue 0 and wIndex 0, and wLength 64 stored as the bytes 64, 0.
    std::array<std::uint8_t, 8 + 64> buffer{Dfu::requestTypeOut, Dfu::Dnload, 0, 0, 0, 0, 64, 0};
    usbdevfs_urb urb{};
    urb.type = USBDEVFS_URB_TYPE_CONTROL;
    urb.buffer = buffer.data();
    urb.buffer_length = int(buffer.size());
    ASSERT_EQ(node.request(USBDEVFS_SUBMITURB, &urb), 0);
    void* reaped = nullptr;
    EXPECT_EQ(node.request(USBDEVFS_REAPURBNDELAY, &reaped), -EAGAIN) << "the device never ends it";

    // REAPURB blocks until some URB of this node ends, so it runs in its own thread.
    auto reap = std::async(std::launch::async, [&] { return node.request(USBDEVFS_REAPURB, &reaped); });
    EXPECT_EQ(reap.wait_for(200ms), std::future_status::timeout) << "blocks while the URB is pending";
    // The unplug is applied to the device model, and attachment.update passes it on to the kernel
    // side. That ends the pending URB with -ESHUTDOWN.
    q4->device->unplug(GP::clock().now());
    q4->attachment.update();
    ASSERT_EQ(reap.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(reap.get(), 0);
    // usbfs hands back the address of the submitted urb.
    EXPECT_EQ(reaped, &urb);
    EXPECT_EQ(urb.status, -ESHUTDOWN);
    EXPECT_EQ(node.request(USBDEVFS_REAPURBNDELAY, &reaped), -ENODEV) << "nothing left, and no device";
    EXPECT_EQ(node.request(USBDEVFS_SUBMITURB, &urb), -ENODEV);
}

} // namespace
} // namespace VQ::UsbKernelTesting
