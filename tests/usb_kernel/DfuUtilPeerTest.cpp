// dfu-util, a DFU host written by others, against the same device model at the
// kernel boundary: it lists the device and downloads our image to it, and the
// device receives exactly that image.
#include "VQ/TestSupport/ChildProcess.h"
#include "EmulatedQ4Duo.h"

#include "VQ/MQ4DUO/FirmwareImage.h"
#include "VQ/VirtualDevice/Dfu.h"
#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace VQ::UsbKernelTesting {
namespace {

using namespace std::chrono_literals;
using TestSupport::runChild;
using TestSupport::tChildResult;
namespace Dfu = VirtualDevice::Dfu;

VirtualDevice::VirtualQ4DuoFaults inDfuMode()
{
    VirtualDevice::VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    return faults;
}

struct DfuUtilPeer : ::testing::Test {
    tChildResult dfuUtil(std::vector<std::string> args)
    {
        args.insert(args.begin(), DFU_UTIL_PROGRAM);
        return runChild(args, 120s);
    }

    // The image as a file, the way dfu-util takes it: plain, without suffix.
    std::string writeImage()
    {
        const std::string path = q4.testbed.rootDir() + "/mq4duo-firmware-0.2.9.bin";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        return path;
    }

    EmulatedQ4Duo q4{inDfuMode()};
    std::span<const std::uint8_t> image = MQ4DUO::firmwareImageBytes();
};

TEST_F(DfuUtilPeer, ListsTheDeviceInDfuMode)
{
    const auto listed = dfuUtil({"--list"});
    ASSERT_TRUE(listed.started);
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("Found DFU: [1d2b:2402] ver=0028, devnum=2, cfg=1, intf=0, path=\"1-4\", alt=0, "
                                 "name=\"Q4 Duo DFU\", serial=\"MQ4D-000123\""),
              std::string::npos)
        << listed.output;
}

TEST_F(DfuUtilPeer, DownloadsOurImageByteForByte)
{
    const std::uint8_t address = q4.attachment.address();
    const auto downloaded = dfuUtil({"--device", "1d2b:2402", "--alt", "0", "--download", writeImage()});
    ASSERT_TRUE(downloaded.started);
    EXPECT_EQ(downloaded.exitCode, 0) << downloaded.output;
    EXPECT_TRUE(std::ranges::equal(q4.device->receivedImage(), image));
    EXPECT_EQ(q4.device->completedUpdates(), 1u) << "manifested";

    // Blocks numbered from 0, each taken, then the closing empty one.
    std::vector<std::uint16_t> numbers;
    for (const auto& t : q4.attachment.log().transfers()) {
        if (t.setup.requestType != Dfu::requestTypeOut || t.setup.request != Dfu::Dnload)
            continue;
        EXPECT_EQ(t.status, 0);
        EXPECT_EQ(t.address, address);
        numbers.push_back(t.setup.value);
    }
    const std::size_t dataBlocks = (image.size() + 4095) / 4096;
    ASSERT_EQ(numbers.size(), dataBlocks + 1);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], i);

    // Tolerant of manifestation, the device is back in dfuIDLE with the new
    // firmware in place.
    EXPECT_EQ(q4.device->dfuState(GP::clock().now()), Dfu::dfuIdle);
    EXPECT_EQ(q4.device->firmwareRevision(), 0x0029);
}

// The variant that waits in dfuMANIFEST-WAIT-RESET: a third-party host
// takes it through to the end with the USB reset DFU 1.1 prescribes, as ours
// does, and the device restarts with the new firmware.
TEST(DfuUtilPeerWaitingForReset, IsResetIntoItsNewFirmware)
{
    VirtualDevice::VirtualQ4DuoFaults faults = *VirtualDevice::faultsNamed("waits-for-reset-after-manifestation");
    faults.startsInDfuMode = true;
    EmulatedQ4Duo q4(faults);
    const std::span<const std::uint8_t> image = MQ4DUO::firmwareImageBytes();
    const std::string path = q4.testbed.rootDir() + "/mq4duo-firmware-0.2.9.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));

    const auto downloaded =
        runChild({DFU_UTIL_PROGRAM, "--device", "1d2b:2402", "--alt", "0", "--download", path}, 120s);
    ASSERT_TRUE(downloaded.started);
    // dfu-util's exit code is not looked at: after its reset the device
    // re-enumerates at a new address, as a kernel lets it, and dfu-util
    // counts the failed release of its old handle as an I/O error (74).
    EXPECT_NE(downloaded.output.find("DFU state(8) = dfuMANIFEST-WAIT-RESET"), std::string::npos)
        << downloaded.output;
    EXPECT_NE(downloaded.output.find("Resetting USB to switch back to runtime mode"), std::string::npos)
        << downloaded.output;
    EXPECT_TRUE(std::ranges::equal(q4.device->receivedImage(), image));
    EXPECT_EQ(q4.device->completedUpdates(), 1u) << "manifested";
    std::this_thread::sleep_for(2s); // its re-enumeration after the reset
    q4.attachment.update();
    EXPECT_EQ(q4.device->mode(GP::clock().now()), VirtualDevice::eOperatingMode::normal) << downloaded.output;
    EXPECT_EQ(q4.device->firmwareRevision(), 0x0029);
}

} // namespace
} // namespace VQ::UsbKernelTesting
