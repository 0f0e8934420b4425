#include "VQ/MQ4DUO/Shell/ProductDescription.h"

#include "UpgradeLogicTestSupport.h"

#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace VQ::MQ4DUO {
namespace {

using Testing::VirtualQ4DuoBench;

TEST(ProductDescription, NamesTextsAndVersionOfThisProduct)
{
    MQ4DUOUpdaterUpgradeLogic logic;
    const auto description = makeProductDescription(logic);
    const std::vector<std::pair<std::string, std::string>> fields{
        {description->deviceName, "Mixora Q4 Duo"},
        {description->productCode, "MQ4DUO"},
        {description->displayName, "MQ4DUO Updater"},
        {description->title, "MIXORA Q4 DUO UPDATER"},
        {description->version, "3.22.1"},
        {description->windowTitle, "MQ4DUO Updater"},
        {description->instanceId, "MQ4DUOUpdater-5B1E07D4-9A3C-4F62-8E15-2C7D94A0B3F6"},
        {description->displayName + " " + description->version, "MQ4DUO Updater 3.22.1"},
    };
    for (const auto& [actual, expected] : fields)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(description->title, kProgramTitle);
    EXPECT_FALSE(description->copyright.empty());

    // Four lines of names, then an empty fifth.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(description->contributorLines[i].empty()) << i;
        EXPECT_NE(description->contributorLines[i].find(", "), std::string::npos) << i;
    }
    EXPECT_TRUE(description->contributorLines[4].empty());
}

// The application and the wizard take copies of the callables; every copy
// has to drive the one logic the module created, or the device opened by one
// would be unknown to the next.
TEST(ProductDescription, CopiesOfTheCallablesDriveOneLogic)
{
    VirtualQ4DuoBench bench;
    MQ4DUOUpdaterUpgradeLogic logic;
    const auto description = makeProductDescription(logic);
    const FirmwareUpdaterDescription appCopy = *description;
    const FirmwareUpdaterDescription wizardCopy = appCopy;

    ASSERT_TRUE(wizardCopy.findDevice());
    VHL2::USBDeviceInfo info;
    std::string installed, newest;
    bool needed = false;
    description->readDeviceInfo(info, installed, newest, needed);
    EXPECT_EQ(info.serialNumber, "MQ4D-000123");
    EXPECT_EQ(installed, "0.2.8");
    EXPECT_EQ(newest, "0.2.9");
    EXPECT_TRUE(needed);

    ASSERT_TRUE(appCopy.enterUpdateMode());
    tUpdateResultSlot result{99};
    ASSERT_TRUE(wizardCopy.startUpdate(result));
    EXPECT_EQ(Testing::pollUpdateResult(logic, result, bench), updateDownloaded);
    appCopy.stopUpdateThread();
    EXPECT_FALSE(description->isUpdateRunning());

    // The device is back with the new revision: reenterUpdateMode finds no
    // device in DFU mode on that same logic.
    EXPECT_FALSE(appCopy.reenterUpdateMode());
    EXPECT_EQ(bench.device->firmwareRevision(), 0x0029);
}

} // namespace
} // namespace VQ::MQ4DUO
