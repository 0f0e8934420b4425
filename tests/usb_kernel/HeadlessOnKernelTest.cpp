// The headless updater, unmodified and on USB (no --virtual), as a program of
// its own started under the test bed: it finds the emulated device through
// libusb, updates it and reports success only once it is back at 0.2.9.
#include "VQ/TestSupport/ChildProcess.h"
#include "EmulatedQ4Duo.h"

#include "VQ/MQ4DUO/FirmwareImage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace VQ::UsbKernelTesting {
namespace {

using namespace std::chrono_literals;
using TestSupport::runChild;

TEST(HeadlessOnKernel, UpdatesTheDeviceAndExitsWithZero)
{
    EmulatedQ4Duo q4;
    const auto run = runChild({MQ4DUO_CLI_PROGRAM}, 180s);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(std::ranges::equal(q4.device->receivedImage(), MQ4DUO::firmwareImageBytes()));
    EXPECT_EQ(q4.device->firmwareRevision(), 0x0029);
    EXPECT_EQ(q4.device->mode(GP::clock().now()), VirtualDevice::eOperatingMode::normal);
}

} // namespace
} // namespace VQ::UsbKernelTesting
