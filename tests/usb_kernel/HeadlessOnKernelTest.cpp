// The headless updater, unmodified and on USB (no --virtual), as a program of
// its own started under the test bed: it finds the emulated device through
// libusb, updates it and reports success only once it is back at 0.2.9.
#include "VQ/TestSupport/ChildProcess.h"
#include "EmulatedQ4Duo.h"

#include "VQ/MQ4DUO/FirmwareImage.h"
#include "VQ/VHL2/DFUDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// Through libusb the device layer's own count drives the progress events:
// they climb to every block of the image, then tell the end of the data.
TEST(HeadlessOnKernel, JsonProgressEventsFollowTheBlocksOnUsb)
{
    EmulatedQ4Duo q4;
    const std::string reader =
        "import json, sys\n"
        "blocks = []\n"
        "final = False\n"
        "for line in sys.stdin:\n"
        "    event = json.loads(line)\n"
        "    if event['event'] == 'progress':\n"
        "        blocks.append(event['blocks_sent'])\n"
        "        final = final or event['final_block_sent']\n"
        "    if event['event'] == 'result':\n"
        "        print('result', event['exit_code'], event['end'])\n"
        "print('climbing', blocks == sorted(blocks) and len(blocks) > 0)\n"
        "print('blocks', max(blocks, default=0), 'final', final)\n";
    const std::string command =
        "set -o pipefail; '" + std::string(MQ4DUO_CLI_PROGRAM) + "' --yes --json 2>/dev/null | python3 -c \"$0\"";
    const auto run = runChild({"bash", "-c", command, reader}, 180s);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::uint32_t blockLength = VHL2::DFUDevice::kMaxBlockLength;
    const std::uint32_t expectedBlocks = (MQ4DUO::firmwareImageSize + blockLength - 1) / blockLength;
    EXPECT_NE(run.output.find("result 0 updated\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("climbing True\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("blocks " + std::to_string(expectedBlocks) + " final True\n"), std::string::npos)
        << run.output;
}

} // namespace
} // namespace VQ::UsbKernelTesting
