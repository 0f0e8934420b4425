// The updater's window, unmodified and on USB, started under the test bed in
// an Xvfb of its own: UPDATE on the emulated device leads to the success
// message, and the device holds our image at 0.2.9.
#include "EmulatedQ4Duo.h"
#include "window/UpdaterWindowSupport.h"

#include "VQ/MQ4DUO/FirmwareImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace VQ::UsbKernelTesting {
namespace {

using namespace std::chrono_literals;
using MQ4DUO::Testing::simplified;

// Polls screenshots until the information panel says the text.
bool waitForMessage(MQ4DUO::Testing::UpdaterWindow& window, const std::string& text, std::chrono::seconds limit,
                    std::string& said)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string shot = MQ4DUO::Testing::screenshotPath("OnKernel");
    while (std::chrono::steady_clock::now() < deadline) {
        said = simplified(window.read(window.shoot(shot), MQ4DUO::Testing::kInfoPanel));
        if (said.find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(500ms);
    }
    return false;
}

TEST(UpdaterWindowOnKernel, UpdateEndsInSuccessWithOurImageOnTheDevice)
{
    EmulatedQ4Duo q4;
    UIA::Test::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.running());
    MQ4DUO::Testing::UpdaterWindow updater(xvfb, MQ4DUO_UPDATER_PROGRAM, {}, "MQ4DUO Updater");
    ASSERT_FALSE(updater.window().empty()) << updater.lastLines();

    std::string said;
    ASSERT_TRUE(waitForMessage(updater, "a firmware update is available", 20s, said)) << said;
    updater.click(MQ4DUO::Testing::kActionPlace);
    EXPECT_TRUE(waitForMessage(updater, "was successfully updated", 120s, said)) << said << updater.lastLines();

    EXPECT_TRUE(std::ranges::equal(q4.device->receivedImage(), MQ4DUO::firmwareImageBytes()));
    EXPECT_EQ(q4.device->firmwareRevision(), 0x0029);
    ASSERT_TRUE(UIA::Test::sendCloseRequest(xvfb.display(), std::stoul(updater.window())));
    EXPECT_EQ(updater.process().waitForExit(15s), 0) << updater.lastLines();
}

} // namespace
} // namespace VQ::UsbKernelTesting
