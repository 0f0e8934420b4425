// USBDevice and its platform side against the virtual Q4 Duo on the
// simulated bus.
#include "USBDeviceTestSupport.h"

#include "VQ/GP/Report.h"
#include "VQ/VHL2/bus/UsbErrorCode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <utility>

namespace VQ::VHL2 {
namespace {

using namespace Testing;
using namespace std::chrono_literals;

class USBDeviceOnBus : public ::testing::Test {
protected:
    VirtualBus virtualBus;
    OpenableDevice device;
};

TEST_F(USBDeviceOnBus, OpenReadsTheIdentityAndCloseKeepsIt)
{
    virtualBus.plugQ4Duo();
    ASSERT_TRUE(device.open(USBDeviceOSHandle(q4Runtime)));
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(device.path(), q4Runtime);
    EXPECT_EQ(device.impl().interfaceNumber(), 2);
    const USBDeviceInfo expected{0x1D2B, 0x2400, 0x0028, "Mixora", "Q4 Duo", "MQ4D-000123"};
    EXPECT_EQ(device.info(), expected);

    // close clears the path but keeps info, so the identity stays readable after closing.
    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_FALSE(device.impl().isOpen());
    EXPECT_EQ(device.path(), "");
    EXPECT_EQ(device.info(), expected);
}

TEST_F(USBDeviceOnBus, PathsThatCannotBeOpened)
{
    virtualBus.plugQ4Duo();
    // Refusals at each stage: no device at the port, an interface the device lacks, text not in
    // the enumeration's exact form, a platform path, and ids that do not match the device's
    // present mode.
    const char* cases[] = {
        "usb#vid_1d2b&pid_2400&rev_0028#1-5#2",          // nothing at that place
        "usb#vid_1d2b&pid_2400&rev_0028#1-4#7",          // no such interface to claim
        "usb#vid_1d2b&pid_2400&rev_0028#1-4",            // not a path of ours
        "\\\\?\\usb#vid_1d2b&pid_2400#5&1a2b3c&0&1#{3e7a9c51-0b6d-4a2f-b8c4-61d0e59f2a73}",
        "usb#vid_1d2b&pid_2402&rev_0028#1-4#0",          // made for the device in DFU mode
    };
    for (const char* path : cases) {
        SCOPED_TRACE(path);
        // Opened on a good path first: a failed open must not leave that behind.
        ASSERT_TRUE(device.open(USBDeviceOSHandle(q4Runtime)));
        EXPECT_FALSE(device.open(USBDeviceOSHandle(path)));
        // Each case starts from an open device, so the failed open is seen to close it and clear
        // its path.
        EXPECT_FALSE(device.isOpen());
        EXPECT_FALSE(device.impl().isOpen());
        EXPECT_EQ(device.path(), "");
    }
}

// A bus whose devices answer nothing and whose interfaces claim as told:
// the first claim gives firstClaim, every later one laterClaims.
class ClaimingBus final : public UsbBus {
public:
    explicit ClaimingBus(std::uint32_t firstClaim, std::uint32_t laterClaims = UsbErrorCode::busy)
        : m_claimResult(firstClaim), m_laterClaims(laterClaims) {}

    bool presentDevices(std::vector<tUsbBusDevice>& out) override
    {
        out.clear();
        return true;
    }
    std::unique_ptr<UsbBusHandle> open(const std::string&, std::uint32_t& error) override
    {
        error = 0;
        // std::exchange hands this handle the current result and stores laterClaims for every open
        // after it, so only the first open sees firstClaim.
        return std::make_unique<Handle>(std::exchange(m_claimResult, m_laterClaims));
    }

private:
    // Every control transfer stalls with nothing transferred, so identity reads fail and the claim
    // result alone decides whether an open succeeds.
    struct Handle final : UsbBusHandle {
        explicit Handle(std::uint32_t claimResult) : claimResult(claimResult) {}
        std::uint32_t claimInterface(std::uint8_t) override { return claimResult; }
        std::uint32_t controlTransfer(std::uint8_t, std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t*,
                                      std::uint16_t, std::chrono::milliseconds, std::uint32_t& transferred) override
        {
            transferred = 0;
            return UsbErrorCode::stalled;
        }
        std::uint32_t resetDevice() override { return 0; }
        std::uint32_t claimResult;
    };
    std::uint32_t m_claimResult;
    std::uint32_t m_laterClaims;
};

TEST(USBDeviceClaim, AnInterfaceHeldByAnotherOpeningOfOursIsShared)
{
    ClaimingBus bus(UsbErrorCode::success, UsbErrorCode::busy);
    ScopedUsbBus scoped(bus);
    // Held by unique_ptr so it can be destroyed mid-test with reset, which leaves no opening of
    // ours.
    auto first = std::make_unique<USBDevice>();
    ASSERT_TRUE(first->open(USBDeviceOSHandle(q4Runtime)));
    USBDevice second;
    EXPECT_TRUE(second.open(USBDeviceOSHandle(q4Runtime))) << "busy through our own first opening";
    second.close();
    first.reset();
    USBDevice third;
    // The bus still answers busy, and with no opening of ours left, busy now fails the open.
    EXPECT_FALSE(third.open(USBDeviceOSHandle(q4Runtime))) << "busy with none of ours open: another program holds it";
    EXPECT_FALSE(third.isOpen());
}

TEST(USBDeviceClaim, AnInterfaceThatCannotBeClaimedIsNotOpened)
{
    // Only success opens. busy with nothing of ours open, notFound, accessDenied and noDevice all
    // leave the device closed.
    const std::pair<std::uint32_t, bool> cases[] = {
        {UsbErrorCode::success, true},
        {UsbErrorCode::busy, false},
        {UsbErrorCode::notFound, false},
        {UsbErrorCode::accessDenied, false},
        {UsbErrorCode::noDevice, false},
    };
    for (const auto& [claimResult, opens] : cases) {
        SCOPED_TRACE(claimResult);
        // A fresh bus per case, so each open is that bus's first claim and gets claimResult.
        ClaimingBus bus(claimResult);
        ScopedUsbBus scoped(bus);
        USBDevice device;
        EXPECT_EQ(device.open(USBDeviceOSHandle(q4Runtime)), opens);
        EXPECT_EQ(device.isOpen(), opens);
    }
}

TEST_F(USBDeviceOnBus, ADeviceThatCannotBeAskedIsKnownByItsPath)
{
    // First a device that tells its strings, so that leftovers would show.
    virtualBus.plugQ4Duo();
    ASSERT_TRUE(device.open(USBDeviceOSHandle(q4Vendor)));
    device.close();

    // Bus 2 and port "1.3" give the "2-1.3" in the path, and "dev" opens the device itself rather
    // than an interface.
    virtualBus.bus.attach(std::make_shared<ScriptedUsbDevice>(0x1D2B, 0x2402, 0x0031), 2, "1.3");
    ASSERT_TRUE(device.open(USBDeviceOSHandle("usb#vid_1d2b&pid_2402&rev_0031#2-1.3#dev")));
    // The ids come from the path. The strings the device never answers stay empty rather than
    // keeping the earlier device's.
    EXPECT_EQ(device.info(), (USBDeviceInfo{0x1D2B, 0x2402, 0x0031, "", "", ""}));
}

TEST_F(USBDeviceOnBus, ControlTransferCountsOnlyWhatCameBack)
{
    virtualBus.plugQ4Duo(startingInDfuMode());
    ASSERT_TRUE(device.open(USBDeviceOSHandle(q4DfuMode)));

    std::uint8_t state[6] = {};
    // A class IN request to the interface: 6 bytes come back, and all of them are counted.
    USBControlRequest getStatus{0xA1, 3, 0, 0, sizeof state, state, 99};
    ASSERT_EQ(device.controlTransfer(getStatus), 0u);
    EXPECT_EQ(getStatus.transferred, 6u);
    EXPECT_EQ(state[4], 2); // dfuIDLE

    std::uint8_t block[64] = {};
    // Host-to-device: the 64 bytes go out, but transferred counts only bytes received, so it stays
    // 0.
    USBControlRequest download{0x21, 1, 0, 0, sizeof block, block, 99};
    ASSERT_EQ(device.controlTransfer(download), 0u);
    EXPECT_EQ(download.transferred, 0u);

    USBControlRequest failing{0xC0, 0xB3, 0, 29, 2, state, 99};
    EXPECT_EQ(device.controlTransfer(failing), UsbErrorCode::stalled); // no vendor request in DFU mode
    EXPECT_EQ(failing.transferred, 0u);
}

TEST_F(USBDeviceOnBus, ARequestWithoutBufferHasNoDataStage)
{
    virtualBus.plugQ4Duo();
    ASSERT_TRUE(device.open(USBDeviceOSHandle(q4Runtime)));
    virtualBus.bus.clearRequestLog();
    // A length of 2 with no buffer is sent as length 0.
    USBControlRequest getStatus{0x80, 0, 0, 0, 2, nullptr, 99};
    EXPECT_EQ(device.controlTransfer(getStatus), 0u);
    EXPECT_EQ(getStatus.transferred, 0u);
    const auto sent = virtualBus.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].setup.length, 0);
}

TEST_F(USBDeviceOnBus, ReadVendorWord)
{
    VirtualQ4DuoProfile profile;
    profile.vendorWords = {0x0100, 0xBEEF, 0, 0};
    virtualBus.plugQ4Duo({}, profile);
    ASSERT_TRUE(device.open(USBDeviceOSHandle(q4Runtime)));
    virtualBus.bus.clearRequestLog();

    // Preset to 7 so a failed read can be seen to leave it unchanged.
    std::uint32_t value = 7;
    ASSERT_TRUE(device.readVendorWord(1, value));
    EXPECT_EQ(value, 0xBEEFu);
    // For word 1 the request goes out as vendor IN 0xB3, value 0, index 29, length 2.
    const auto sent = virtualBus.requests().at(0).setup;
    EXPECT_EQ(sent.requestType, 0xC0);
    EXPECT_EQ(sent.request, 0xB3);
    EXPECT_EQ(sent.value, 0);
    EXPECT_EQ(sent.index, 29);
    EXPECT_EQ(sent.length, 2);

    value = 7;
    EXPECT_FALSE(device.readVendorWord(9, value)); // stalls
    EXPECT_EQ(value, 7u);
}

TEST_F(USBDeviceOnBus, ReadVendorWordNeedsTwoBytes)
{
    auto scripted = std::make_shared<ScriptedUsbDevice>(0x1D2B, 0x2400, 0x0028);
    // Answers the vendor read with a single byte.
    scripted->script({0xC0, 0xB3, 0, 29}, {eTransferOutcome::completed, {0x34}});
    virtualBus.bus.attach(scripted, 2, "1");
    ASSERT_TRUE(device.open(USBDeviceOSHandle("usb#vid_1d2b&pid_2400&rev_0028#2-1#dev")));
    std::uint32_t value = 7;
    // One byte is not a word: the read fails and value stays 7.
    EXPECT_FALSE(device.readVendorWord(1, value));
    EXPECT_EQ(value, 7u);
}

class ReportCapture {
public:
    // Routes report output to a temporary file for as long as the capture lives.
    ReportCapture() : m_file(std::tmpfile()) { GP::setReportStream(m_file); }
    ~ReportCapture()
    {
        // Detaches the stream before the file is closed. It also clears channels and sets
        // verbosity to 2, so later code runs without the capture's channels or verbosity.
        GP::setReportStream(nullptr);
        GP::clearReportChannels();
        GP::setVerbosity(2);
        std::fclose(m_file);
    }
    std::string text() const
    {
        // Rewinds, then reads the whole file from the start on each call.
        std::rewind(m_file);
        std::string out;
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            out += char(c);
        return out;
    }

private:
    std::FILE* m_file;
};

TEST_F(USBDeviceOnBus, ARequestThatNeverCompletesTimesOutAfter500ms)
{
    VirtualQ4DuoFaults faults = startingInDfuMode();
    // noResponseAtBlock 0 leaves the first download unanswered.
    faults.noResponseAtBlock = 0;
    virtualBus.plugQ4Duo(faults);
    ASSERT_TRUE(device.open(USBDeviceOSHandle(q4DfuMode)));

    // Runs once silent and once with the USBDevice channel on at verbosity 1; only the second run
    // writes the timeout line.
    for (const bool channelOn : {false, true}) {
        SCOPED_TRACE(channelOn);
        ReportCapture reports;
        if (channelOn) {
            GP::setVerbosity(1);
            GP::addReportChannel("USBDevice");
        }
        std::uint8_t block[16] = {};
        USBControlRequest download{0x21, 1, 0, 0, sizeof block, block, 0};
        const auto before = virtualBus.clock.now();
        EXPECT_EQ(device.controlTransfer(download), UsbErrorCode::timeout);
        // The virtual clock advances by exactly 500 ms, so the wait is measured on the bus's
        // clock, not in real time.
        EXPECT_EQ(virtualBus.clock.now() - before, 500ms);
        EXPECT_EQ(reports.text(), channelOn ? "USBDevice: deviceIoControl timed out after 500 ms)\n" : "");
    }
}

TEST_F(USBDeviceOnBus, TwoThreadsSendRequestsOnOneDeviceAtOnce)
{
    VirtualQ4DuoProfile profile;
    profile.vendorWords = {0x1111, 0x2222, 0x3333, 0x4444};
    virtualBus.plugQ4Duo({}, profile);
    ASSERT_TRUE(device.open(USBDeviceOSHandle(q4Runtime)));

    std::atomic<int> wrong{0};
    // Each thread reads its own vendor word and the serial 500 times. A reply meant for the other
    // thread's request would be counted in wrong.
    const auto reader = [&](std::uint8_t n, std::uint32_t expected) {
        for (int i = 0; i < 500; ++i) {
            std::uint32_t value = 0;
            if (!device.readVendorWord(n, value) || value != expected)
                ++wrong;
            USBDeviceInfo info;
            if (!device.impl().readInfo(info) || info.serialNumber != "MQ4D-000123")
                ++wrong;
        }
    };
    // The two threads read different words, 0x1111 and 0x4444, so a swapped reply cannot pass as
    // correct.
    std::thread first(reader, 0, 0x1111);
    std::thread second(reader, 3, 0x4444);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(USBDeviceOnBus, DfuAttributesComeFromTheConfiguration)
{
    VirtualQ4DuoFaults faults;
    faults.transferSize = 1024;
    faults.manifestationTolerant = false;
    virtualBus.plugQ4Duo(faults);
    struct tCase {
        std::string path;
        std::optional<Dfu::tInterface> expected;
    };
    // canDownload | willDetach, wDetachTimeOut 255, wTransferSize 1024, DFU 1.1
    const tCase cases[] = {
        {q4Runtime, Dfu::tInterface{1, Dfu::tFunctionalDescriptor{0x09, 255, 1024, 0x0110}}},
        {q4Vendor, std::nullopt},
        {q4Device, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(device.open(USBDeviceOSHandle(c.path)));
        // Preset to a value no case expects, so a call that returned without writing would fail
        // the comparison.
        std::optional<Dfu::tInterface> answer = Dfu::tInterface{99, std::nullopt};
        EXPECT_EQ(device.impl().dfuInterface(answer), 0u);
        EXPECT_EQ(answer, c.expected);
        device.close();
    }
}

TEST_F(USBDeviceOnBus, DfuAttributesOfALyingConfiguration)
{
    // wTotalLength claims far more than there is, and the DFU interface has
    // no functional descriptor.
    const std::vector<std::uint8_t> configuration{9, 2, 0xFF, 0xFF, 1, 1, 0, 0x80, 50,
                                                  9, 4, 0, 0, 0, 0xFE, 0x01, 0x02, 0};
    auto scripted = std::make_shared<ScriptedUsbDevice>(0x1D2B, 0x2402, 0x0028, configuration);
    // Answers the configuration request with just these 18 bytes.
    scripted->scriptDescriptor(2, 0, 0, configuration);
    virtualBus.bus.attach(scripted, 2, "1");
    ASSERT_TRUE(device.open(USBDeviceOSHandle("usb#vid_1d2b&pid_2402&rev_0028#2-1#0")));
    virtualBus.bus.clearRequestLog();

    std::optional<Dfu::tInterface> answer;
    EXPECT_EQ(device.impl().dfuInterface(answer), 0u);
    EXPECT_EQ(answer, (Dfu::tInterface{2, std::nullopt}));
    const auto sent = virtualBus.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].setup.length, 9);
    // The 9-byte header is read first. Then the claimed total length is asked for, capped at 4096.
    EXPECT_EQ(sent[1].setup.length, 4096); // as much as one transfer carries
}

TEST_F(USBDeviceOnBus, ClosedOrGoneDevicesFailEveryRequest)
{
    auto q4 = virtualBus.plugQ4Duo();
    std::uint8_t data[2] = {};
    std::uint32_t transferred = 5;
    // Never opened: the request fails and the transferred count is set from 5 to 0.
    EXPECT_NE(device.impl().request(0x80, 0, 0, 0, data, 2, &transferred), 0u);
    EXPECT_EQ(transferred, 0u);
    EXPECT_NE(device.impl().resetDevice(), 0u);

    ASSERT_TRUE(device.open(USBDeviceOSHandle(q4Runtime)));
    q4->unplug(virtualBus.clock.now());
    std::uint32_t value = 0;
    EXPECT_FALSE(device.readVendorWord(0, value));
    // After the unplug, requests report noDevice, while the device stays open.
    EXPECT_EQ(device.impl().request(0x80, 0, 0, 0, data, 2, nullptr), UsbErrorCode::noDevice);
    EXPECT_TRUE(device.isOpen()); // until its owner closes it
}

TEST_F(USBDeviceOnBus, ResetLeavesDfuMode)
{
    auto q4 = virtualBus.plugQ4Duo(startingInDfuMode());
    ASSERT_TRUE(device.open(USBDeviceOSHandle(q4DfuMode)));
    // The reset reaches the bus exactly once, and after 2 s of virtual time the device is back in
    // normal mode.
    EXPECT_EQ(device.impl().resetDevice(), 0u);
    EXPECT_EQ(virtualBus.bus.resetCount(), 1u);
    virtualBus.clock.sleepFor(2s);
    EXPECT_EQ(q4->mode(virtualBus.clock.now()), VirtualDevice::eOperatingMode::normal);
}

TEST_F(USBDeviceOnBus, ThereIsNoDriverVersionToRead)
{
    virtualBus.plugQ4Duo();
    ASSERT_TRUE(device.open(USBDeviceOSHandle(q4Runtime)));
    std::uint32_t version = 7;
    // The call fails and leaves version at 7.
    EXPECT_FALSE(device.impl().driverVersion(version));
    EXPECT_EQ(version, 7u);
}

} // namespace
} // namespace VQ::VHL2
