// A device that is there but cannot be used is told in a box over the window,
// with what to do; the wizard's own states stay as they are.
#include "ShellTestSupport.h"
#include "UpgradeLogicTestSupport.h"
#include "WizardTestSupport.h"

#include "VQ/MQ4DUO/Shell/FirmwareUpdaterApp.h"
#include "VQ/MQ4DUO/UI/UpdateWizardMainWidget.h"
#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace VQ::MQ4DUO {
namespace {

using Wizard = UpdateWizardMainWidget;

VirtualDevice::VirtualQ4DuoFaults faults(const char* name)
{
    const auto found = VirtualDevice::faultsNamed(name);
    EXPECT_TRUE(found) << name;
    return found.value_or(VirtualDevice::VirtualQ4DuoFaults{});
}

// The module on the dummy driver over a virtual device with the fault it
// shows from the start; boxes are answered by script.
class DeviceProblemNoticeTest : public testing::Test {
protected:
    void start(const char* fault)
    {
        bench.emplace(faults(fault));
        module.emplace(Testing::dummyDisplayVariant());
        ASSERT_TRUE(module->init());
        // After the framework's start, which installs its own backend.
        boxes.emplace();
        app = dynamic_cast<FirmwareUpdaterApp*>(module->application());
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override { stop(); }
    void stop()
    {
        boxes.reset();
        if (module)
            module->shutdown(true);
        module.reset();
        bench.reset();
    }

    // What the event loop would run next; returns the boxes shown so far.
    const std::vector<GP::MessageBoxRequest>& runLoopWork()
    {
        app->internalWindow().runPostedWork();
        return boxes->boxes->requests;
    }

    Wizard& wizard() { return *app->wizard(); }

    std::optional<WizardTest::ScopedMessageBoxes> boxes;
    std::optional<Testing::VirtualQ4DuoBench> bench;
    std::optional<MQ4DUOUpdaterAppModule> module;
    FirmwareUpdaterApp* app = nullptr;
};

void expectTells(const GP::MessageBoxRequest& box, const std::vector<std::string>& parts)
{
    EXPECT_EQ(box.caption, "MIXORA Q4 DUO UPDATER");
    EXPECT_EQ(box.icon, GP::eMessageBoxIcon::Warning);
    EXPECT_EQ(box.buttons.buttons, std::vector<GP::eMessageBoxAnswer>{GP::eMessageBoxAnswer::OK});
    for (const std::string& part : parts)
        EXPECT_NE(box.text.find(part), std::string::npos) << "missing \"" << part << "\" in:\n" << box.text;
}

struct tFirstSearchCase {
    const char* fault;
    std::vector<std::string> told;
};

TEST_F(DeviceProblemNoticeTest, FirstSearchProblemIsToldOnceTheWindowIsThereAndNotAgainOnRescan)
{
    const tFirstSearchCase cases[] = {
        {"no-permission",
         {"A Mixora Q4 Duo is connected at USB 1-4", "may not open it", "Fix: ", "udev rule for vendor 1d2b",
          "unplug and replug", "plugdev"}},
        {"held-by-another-program", {"The Mixora Q4 Duo at USB 1-4", "in use by another program", "close that program"}},
    };
    for (const tFirstSearchCase& c : cases) {
        SCOPED_TRACE(c.fault);
        start(c.fault);
        ASSERT_NE(app->mainWindow(), nullptr);
        ASSERT_EQ(runLoopWork().size(), 1u);
        expectTells(boxes->boxes->requests.front(), c.told);
        EXPECT_EQ(boxes->boxes->requests.front().text.find("update mode"), std::string::npos)
            << "in normal operation nothing waits";
        EXPECT_EQ(wizard().state(), Wizard::ConnectDevice);

        wizard().onAction(); // RESCAN, the same problem
        EXPECT_EQ(runLoopWork().size(), 1u);
        EXPECT_EQ(wizard().state(), Wizard::ConnectDevice);

        // Fixed: found; the same problem later is news again.
        bench->device->setFaults({});
        wizard().onAction();
        EXPECT_EQ(wizard().state(), Wizard::UpdateAvailable);
        EXPECT_EQ(runLoopWork().size(), 1u);
        stop();
    }
}

TEST_F(DeviceProblemNoticeTest, RefusedAfterTheDetachSaysTheDeviceWaitsAndRetryContinues)
{
    start("none");
    ASSERT_EQ(wizard().state(), Wizard::UpdateAvailable);
    EXPECT_TRUE(runLoopWork().empty()) << "a usable device is not a problem";

    // Its DFU-mode node, new after the detach, may not be opened.
    bench->device->setFaults(faults("no-permission"));
    wizard().onAction(); // UPDATE
    EXPECT_EQ(wizard().state(), Wizard::UpdateModeFailed);
    ASSERT_EQ(runLoopWork().size(), 1u);
    expectTells(boxes->boxes->requests.front(),
                {"may not open it", "Fix: ", "waits in update mode", "press RETRY", "start the updater again"});

    wizard().onAction(); // RETRY, still refused
    EXPECT_EQ(wizard().state(), Wizard::UpdateModeFailed);
    EXPECT_EQ(runLoopWork().size(), 1u);

    bench->device->setFaults({});
    wizard().onAction(); // RETRY after the fix
    EXPECT_EQ(wizard().state(), Wizard::Updating);
    EXPECT_EQ(runLoopWork().size(), 1u);
}

TEST_F(DeviceProblemNoticeTest, UnusableTransferSizeIsToldWhenTheSwitchIsRefused)
{
    start("transfer-size-0");
    ASSERT_EQ(wizard().state(), Wizard::UpdateAvailable);
    wizard().onAction(); // UPDATE
    EXPECT_EQ(wizard().state(), Wizard::UpdateModeFailed);
    ASSERT_EQ(runLoopWork().size(), 1u);
    expectTells(boxes->boxes->requests.front(), {"transfer size of 0 bytes", "left in normal operation"});
    EXPECT_EQ(boxes->boxes->requests.front().text.find("waits in update mode"), std::string::npos);
}

} // namespace
} // namespace VQ::MQ4DUO
