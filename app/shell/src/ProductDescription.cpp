/*
 * Builds the product's description record in three steps. First it fills in the fixed names, texts
 * and instance id. Then it replaces the fallback version with the program's own version when that
 * can be read. Last it binds every operation to the upgrade logic through a lambda that captures a
 * raw pointer.
 */
#include "VQ/MQ4DUO/Shell/ProductDescription.h"

#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"
#include "VQ/UIA/App/AppModule.h"

namespace VQ::MQ4DUO {

namespace {

void fillTexts(FirmwareUpdaterDescription& description)
{
    description.deviceName = "Mixora Q4 Duo";
    description.productCode = "MQ4DUO";
    description.displayName = "MQ4DUO Updater";
    description.title = kProgramTitle;
    description.copyright = "\u00A9 2026";
    // Only a fallback; readOwnVersion replaces it when the program's version is readable.
    description.version = kFallbackVersion;
    // The fifth line is left empty.
    description.contributorLines = {
        "Ilka Brandvold, Tomasz Keranen, Mirela Dobos, Yusuf Arkani",
        "Linnea Oppdal, Rafael Ventoso, Hanne Sturla, Pavo Kresnik",
        "Odile Marchetti, Jonas Feldtmann, Aiyana Kortright",
        "Sefa Dumlupinar, Greta Holmqvist, Nils Ebbesen",
        "",
    };
    // Set to the display name here; the app module may still replace it with a variant's title.
    description.windowTitle = description.displayName;
    // The id that guardSingleInstance uses to find a second instance.
    description.instanceId = "MQ4DUOUpdater-5B1E07D4-9A3C-4F62-8E15-2C7D94A0B3F6";
}

void readOwnVersion(FirmwareUpdaterDescription& description)
{
    std::string version;
    // A failed read, or one that yields an empty string, keeps the fallback version.
    if (UIA::AppModule::fileVersion(version) && !version.empty())
        description.version = version;
}

void bindOperations(FirmwareUpdaterDescription& description, MQ4DUOUpdaterUpgradeLogic* logic)
{
    // Each lambda captures the raw pointer, so calling any of them after the logic is destroyed is
    // undefined.
    description.findDevice = [logic] { return logic->findDevice(); };
    description.enterUpdateMode = [logic] { return logic->enterUpdateMode(); };
    description.reenterUpdateMode = [logic] { return logic->reenterUpdateMode(); };
    // The result slot is passed by reference.
    description.startUpdate = [logic](tUpdateResultSlot& result) { return logic->startUpdate(result); };
    description.readDeviceInfo = [logic](VHL2::USBDeviceInfo& info, std::string& installed, std::string& newest,
                                         bool& needed) { logic->readDeviceInfo(info, installed, newest, needed); };
    description.isUpdateRunning = [logic] { return logic->isUpdateRunning(); };
    description.stopUpdateThread = [logic] { logic->stopUpdateThread(); };
    // FirmwareUpdaterApp wraps the search and switch operations for problem boxes only when this
    // callable is set.
    description.lastProblem = [logic] { return logic->lastProblem(); };
}

} // namespace

std::unique_ptr<FirmwareUpdaterDescription> makeProductDescription(MQ4DUOUpdaterUpgradeLogic& logic)
{
    auto description = std::make_unique<FirmwareUpdaterDescription>();
    fillTexts(*description);
    // Runs after fillTexts, so a readable version overrides kFallbackVersion.
    readOwnVersion(*description);
    bindOperations(*description, &logic);
    return description;
}

} // namespace VQ::MQ4DUO
