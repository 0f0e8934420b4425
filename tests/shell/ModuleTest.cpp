/*
 * Checks the order in which the module brings the platform, framework and widget layers up and
 * down around its application. RecordingModule overrides createApplication to return a
 * RecordingApp. That app appends each lifecycle step to a shared tLifeRecord and takes a snapshot
 * with look() at init, shutdown and destruction. Each snapshot covers the layers' flags, the
 * program title, the skin-folder permission and whether all of the description's callables are
 * bound. The tests compare the steps and snapshots, then confirm every layer is down afterwards.
 * They cover a normal run, a failed application init, a second shutdown, an update still running
 * at shutdown and a required display that is missing.
 */
#include "ShellTestSupport.h"
#include "UpgradeLogicTestSupport.h"

#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"
#include "VQ/MQ4DUO/Shell/MQ4DUOUpdaterAppModule.h"

#include "VQ/GP/Init.h"
#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/Framework.h"
#include "VQ/VWL/Resource/ManagerContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VQ::MQ4DUO {
namespace {

// What the application finds around itself when it starts and when it goes.
struct tSurroundings {
    // Every flag starts false, so a snapshot that was never taken reads as all layers down.
    bool platformBase = false;
    std::string programTitle;
    bool framework = false;
    bool widgetLibrary = false;
    bool skinFolderAllowed = false;
    bool operationsBound = false;
    bool updateRunning = false;
};

tSurroundings look(const FirmwareUpdaterDescription& description)
{
    tSurroundings seen;
    seen.platformBase = GP::initialisedGP();
    seen.programTitle = GP::applicationName();
    seen.framework = UIA::frameworkInitialised();
    seen.widgetLibrary = VWL::widgetLibraryInitialised();
    seen.skinFolderAllowed = VWL::ManagerContainer::skinFolderAllowed();
    // True only when all seven callables are non-empty; a single empty one makes it false.
    seen.operationsBound = description.findDevice && description.enterUpdateMode && description.reenterUpdateMode
        && description.startUpdate && description.readDeviceInfo && description.isUpdateRunning
        && description.stopUpdateThread;
    // Calls into the logic: under the sanitizers a logic already destroyed
    // is a use after free.
    if (seen.operationsBound)
        seen.updateRunning = description.isUpdateRunning();
    return seen;
}

struct tLifeRecord {
    std::vector<std::string> steps;
    tSurroundings atInit, atShutdown, atDestruction;
    // Stays at -100 when the application's destructor never ran.
    std::int32_t slotAtDestruction = -100;
};

// Stands in for the updater's application and writes down what it saw.
class RecordingApp final : public UIA::Application {
public:
    RecordingApp(FirmwareUpdaterDescription& description, tLifeRecord& record,
                 std::function<bool(FirmwareUpdaterDescription&, tUpdateResultSlot&)> onInit)
        : m_description(description), m_record(record), m_onInit(std::move(onInit))
    {
        m_record.steps.push_back("construct");
    }
    ~RecordingApp() override
    {
        m_record.steps.push_back("destroy");
        m_record.atDestruction = look(m_description);
        // Read in the destructor body, before the member unique_ptr frees the slot.
        m_record.slotAtDestruction = m_slot->load();
    }
    bool init() override
    {
        m_record.steps.push_back("init");
        m_record.atInit = look(m_description);
        // Without a callback, init simply succeeds.
        return m_onInit ? m_onInit(m_description, *m_slot) : true;
    }
    void shutdown(bool initOk) override
    {
        m_record.steps.push_back(initOk ? "shutdown(true)" : "shutdown(false)");
        m_record.atShutdown = look(m_description);
        // The base class's shutdown runs only after the snapshot, so the record shows the state as
        // the application found it.
        Application::shutdown(initOk);
    }

private:
    FirmwareUpdaterDescription& m_description;
    tLifeRecord& m_record;
    std::function<bool(FirmwareUpdaterDescription&, tUpdateResultSlot&)> m_onInit;
    // On the heap, as the wizard's slot is: a late write lands in freed memory.
    std::unique_ptr<tUpdateResultSlot> m_slot = std::make_unique<tUpdateResultSlot>(0);
};

class RecordingModule final : public MQ4DUOUpdaterAppModule {
public:
    RecordingModule(tVariant variant, tLifeRecord& record,
                    std::function<bool(FirmwareUpdaterDescription&, tUpdateResultSlot&)> onInit = {})
        : MQ4DUOUpdaterAppModule(std::move(variant)), m_record(record), m_onInit(std::move(onInit))
    {
    }

protected:
    // Only the application is replaced; the module's own init and shutdown sequence still runs
    // around it.
    std::unique_ptr<UIA::IApplication> createApplication(FirmwareUpdaterDescription& description) override
    {
        return std::make_unique<RecordingApp>(description, m_record, m_onInit);
    }

private:
    tLifeRecord& m_record;
    std::function<bool(FirmwareUpdaterDescription&, tUpdateResultSlot&)> m_onInit;
};

void expectLayersDown(const MQ4DUOUpdaterAppModule& module)
{
    EXPECT_EQ(module.application(), nullptr);
    EXPECT_EQ(module.description(), nullptr);
    EXPECT_EQ(module.upgradeLogic(), nullptr);
    EXPECT_FALSE(UIA::frameworkInitialised());
    EXPECT_FALSE(VWL::widgetLibraryInitialised());
    EXPECT_FALSE(GP::initialisedGP());
}

TEST(UpdaterModule, StartsTheLayersBeforeTheApplicationAndEndsThemAfterIt)
{
    tLifeRecord record;
    RecordingModule module(Testing::dummyDisplayVariant(), record);
    // startUp runs the module's init, which creates the recording application and calls its init.
    ASSERT_TRUE(UIA::startUp());
    ASSERT_NE(module.description(), nullptr);
    ASSERT_NE(module.upgradeLogic(), nullptr);
    module.shutdown(true);

    // The application is constructed, initialised, shut down and destroyed exactly once each, in
    // this order.
    EXPECT_EQ(record.steps, (std::vector<std::string>{"construct", "init", "shutdown(true)", "destroy"}));
    for (const tSurroundings* seen : {&record.atInit, &record.atShutdown, &record.atDestruction}) {
        EXPECT_TRUE(seen->platformBase);
        EXPECT_EQ(seen->programTitle, "MIXORA Q4 DUO UPDATER");
        EXPECT_TRUE(seen->framework);
        EXPECT_TRUE(seen->widgetLibrary);
        EXPECT_TRUE(seen->skinFolderAllowed);
        EXPECT_TRUE(seen->operationsBound);
    }
    expectLayersDown(module);
    // A second shutdown (the destructor's path) finds nothing left to do.
    module.shutdown(true);
    expectLayersDown(module);
}

TEST(UpdaterModule, FailedApplicationInitStillShutsEverythingDown)
{
    tLifeRecord record;
    RecordingModule module(Testing::dummyDisplayVariant(), record,
                           [](FirmwareUpdaterDescription&, tUpdateResultSlot&) { return false; });
    EXPECT_FALSE(UIA::startUp());
    module.shutdown(false);
    EXPECT_EQ(record.steps,
              (std::vector<std::string>{"construct", "init", "shutdown(false)", "shutdown(false)", "destroy"}));
    // The framework was still up when the application was destroyed after a failed init.
    EXPECT_TRUE(record.atDestruction.framework);
    // A failed application init still leaves exit code 0; only the missing display below gives 1.
    EXPECT_EQ(module.exitCode(), 0);
    expectLayersDown(module);
}

// The slot the update thread writes last belongs to the application's wizard.
// An update still running at the end must be over before the application
// goes, not after.
TEST(UpdaterModule, AnUpdateStillRunningEndsBeforeTheApplicationGoes)
{
    Testing::VirtualQ4DuoBench bench;
    tLifeRecord record;
    RecordingModule module(Testing::dummyDisplayVariant(), record,
                           [&bench](FirmwareUpdaterDescription& description, tUpdateResultSlot& slot) {
                               // The virtual device pauses at block 2, so the download is still in
                               // progress when shutdown begins.
                               bench.attachment->holdAtBlock(2);
                               // Each step runs only if the one before it succeeded. waitUntilHeld
                               // returns only once the device has reached the pause, so init
                               // returns true with the update underway.
                               return description.findDevice() && description.enterUpdateMode()
                                   && description.startUpdate(slot) && bench.attachment->waitUntilHeld();
                           });
    ASSERT_TRUE(module.init());
    ASSERT_TRUE(record.atInit.operationsBound);
    module.shutdown(true);

    // The module stopped the update thread before calling the application's shutdown.
    EXPECT_FALSE(record.atShutdown.updateRunning);
    EXPECT_FALSE(record.atDestruction.updateRunning);
    // Asked to stop, the thread finished the download and ended at its final
    // sleep without reporting: nothing is left to write the slot.
    EXPECT_EQ(record.slotAtDestruction, updateRunning);
    // The download completed even though it was stopped.
    EXPECT_EQ(bench.device->firmwareRevision(), 0x0029);
    expectLayersDown(module);
}

TEST(UpdaterModule, WithoutAVisibleDisplayItSaysSoAndEndsWithAnError)
{
    tLifeRecord record;
    auto variant = Testing::dummyDisplayVariant();
    // The dummy driver shows nothing, so requiring a visible display makes init refuse.
    variant.requireVisibleDisplay = true;
    RecordingModule module(variant, record);
    // Standard error is captured to check that the message names the missing display and the dummy
    // driver.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(module.init());
    const std::string said = testing::internal::GetCapturedStderr();
    module.shutdown(false);

    EXPECT_NE(said.find("no display"), std::string::npos) << said;
    EXPECT_NE(said.find("dummy"), std::string::npos) << said;
    EXPECT_EQ(module.exitCode(), 1);
    // Init stops before any application is created, so nothing is recorded.
    EXPECT_TRUE(record.steps.empty()) << "no application without a display";
    expectLayersDown(module);
}

} // namespace
} // namespace VQ::MQ4DUO
