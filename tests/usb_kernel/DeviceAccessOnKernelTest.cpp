// A device that is on the bus but cannot be used, at the kernel boundary:
// its node refuses this user, or another program holds its DFU interface.
// The user is told so, never "no device".
#include "EmulatedQ4Duo.h"
#include "RawLibusb.h"

#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"
#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"
#include "VQ/TestSupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace VQ::UsbKernelTesting {
namespace {

using namespace std::chrono_literals;
using MQ4DUO::eDeviceProblem;
using MQ4DUO::MQ4DUOUpdaterUpgradeLogic;
using TestSupport::runChild;

constexpr std::uint8_t kRuntimeDfuInterface = 2;

std::string usbfsNode(std::uint8_t address)
{
    std::array<char, 32> node{};
    std::snprintf(node.data(), node.size(), "/dev/bus/usb/001/%03u", unsigned(address));
    return node.data();
}

// This process, and every program it starts from now on, loses the
// capabilities that let root pass over file modes: the node's mode counts,
// as it does for a user on a desktop without a rule for the device.
void dropFileModeOverride()
{
    constexpr std::array kCaps{CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    for (const int cap : kCaps)
        prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, 2> data{};
    ASSERT_EQ(syscall(SYS_capget, &header, data.data()), 0);
    for (const int cap : kCaps)
        data[std::size_t(cap / 32)].effective &= ~(1u << (cap % 32));
    ASSERT_EQ(syscall(SYS_capset, &header, data.data()), 0);
}

TEST(DeviceAccessOnKernel, ANodeThatRefusesThisUserIsReportedWithTheFix)
{
    EmulatedQ4Duo q4;
    const std::string node = usbfsNode(q4.attachment.address());
    ASSERT_EQ(chmod(q4.testbed.hostPath(node).c_str(), 0), 0);
    dropFileModeOverride();

    MQ4DUOUpdaterUpgradeLogic logic;
    EXPECT_FALSE(logic.findDevice());
    EXPECT_EQ(logic.lastProblem().kind, eDeviceProblem::noPermission);
    EXPECT_EQ(logic.lastProblem().access.node, node);
    EXPECT_EQ(logic.lastProblem().access.location, "1-4");

    const auto run = runChild({MQ4DUO_CLI_PROGRAM}, 60s);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, MQ4DUO::CLI::exitNoPermission) << run.output;
    EXPECT_NE(run.output.find("connected at USB 1-4 (" + node + ") but this user may not open it"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("udev rule"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no device"), std::string::npos) << run.output;

    // The fix a rule brings: the user may open the node, and the rerun updates.
    ASSERT_EQ(chmod(q4.testbed.hostPath(node).c_str(), 0666), 0);
    const auto again = runChild({MQ4DUO_CLI_PROGRAM}, 180s);
    EXPECT_EQ(again.exitCode, MQ4DUO::CLI::exitUpdated) << again.output;
    EXPECT_EQ(q4.device->firmwareRevision(), 0x0029);
}

// Without CAP_DAC_OVERRIDE and its kin, root meets file modes as a user does.
std::vector<std::string> withoutFileModeOverride(std::vector<std::string> argv)
{
    const std::string caps = "-dac_override,-dac_read_search,-fowner";
    argv.insert(argv.begin(), {"setpriv", "--inh-caps=" + caps, "--bounding-set=" + caps, "--"});
    return argv;
}

// A rule that covers 2400 but not 2402: the device switches, then its
// DFU-mode node refuses. The user learns that it waits in update mode and
// that a rerun after the fix continues from there.
TEST(DeviceAccessOnKernel, ADfuModeNodeThatRefusesIsReportedAndTheRerunContinues)
{
    EmulatedQ4Duo q4;
    const std::uint8_t normalAddress = q4.attachment.address();
    std::atomic<std::uint8_t> dfuAddress{0};
    {
        std::jthread refuser([&](std::stop_token stop) {
            while (!stop.stop_requested() && dfuAddress == 0) {
                const std::uint8_t address = q4.attachment.address();
                if (address != 0 && address != normalAddress
                    && q4.device->mode(GP::clock().now()) == VirtualDevice::eOperatingMode::dfu
                    && chmod(q4.testbed.hostPath(usbfsNode(address)).c_str(), 0) == 0)
                    dfuAddress = address;
                std::this_thread::sleep_for(5ms);
            }
        });
        const auto run = runChild(withoutFileModeOverride({MQ4DUO_CLI_PROGRAM}), 120s);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, MQ4DUO::CLI::exitNoPermission) << run.output;
        EXPECT_NE(run.output.find("(" + usbfsNode(dfuAddress) + ") but this user may not open it"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("waits in DFU mode: after the fix, run the updater again"), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("no device"), std::string::npos) << run.output;
    }
    ASSERT_NE(dfuAddress, 0);
    EXPECT_EQ(q4.device->mode(GP::clock().now()), VirtualDevice::eOperatingMode::dfu);

    ASSERT_EQ(chmod(q4.testbed.hostPath(usbfsNode(dfuAddress)).c_str(), 0666), 0);
    const auto again = runChild(withoutFileModeOverride({MQ4DUO_CLI_PROGRAM}), 180s);
    EXPECT_EQ(again.exitCode, MQ4DUO::CLI::exitUpdated) << again.output;
    EXPECT_NE(again.output.find(", in DFU mode"), std::string::npos) << again.output;
    EXPECT_EQ(q4.device->firmwareRevision(), 0x0029);
}

TEST(DeviceAccessOnKernel, AnInterfaceHeldByAnotherProgramIsNotShared)
{
    EmulatedQ4Duo q4;
    // This test process plays the other program: its own libusb, its own claim.
    RawLibusb other;
    const auto listed = other.waitFor(0x2400, 5s);
    ASSERT_TRUE(listed);
    auto handle = other.open(listed->address);
    ASSERT_TRUE(handle);
    ASSERT_EQ(libusb_claim_interface(handle.get(), kRuntimeDfuInterface), LIBUSB_SUCCESS);

    const auto run = runChild({MQ4DUO_CLI_PROGRAM}, 60s);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, MQ4DUO::CLI::exitDeviceBusy) << run.output;
    EXPECT_NE(run.output.find("is in use by another program: test_usb_kernel (pid " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << "named from /proc: " << run.output;
    EXPECT_EQ(q4.device->mode(GP::clock().now()), VirtualDevice::eOperatingMode::normal) << "nothing was sent";

    // Released, the same device updates.
    libusb_release_interface(handle.get(), kRuntimeDfuInterface);
    handle = {};
    const auto again = runChild({MQ4DUO_CLI_PROGRAM}, 180s);
    EXPECT_EQ(again.exitCode, MQ4DUO::CLI::exitUpdated) << again.output;
    EXPECT_EQ(q4.device->firmwareRevision(), 0x0029);
}

} // namespace
} // namespace VQ::UsbKernelTesting
