/*
 * Supplies a demo module whose application is the usual firmware updater app plus a watcher. Once
 * init succeeds, the watcher prints "window ready", then every 50 ms reads the wizard's state and
 * whether the about view is shown, and prints each one when it changes. The watch reschedules
 * itself through callAfter, and shutdown cancels the pending call before the base shutdown runs.
 */
#include "DemoModule.h"

#include "VQ/MQ4DUO/Shell/FirmwareUpdaterApp.h"
#include "VQ/MQ4DUO/UI/UpdateWizardMainWidget.h"

#include <array>
#include <cstdio>
#include <optional>

namespace VQ::MQ4DUO::Demo {

namespace {

// 50'000 microseconds is 50 ms between checks.
constexpr std::int64_t kWatchMicroseconds = 50'000;

const char* stateName(UpdateWizardMainWidget::eState state)
{
    // Indexed by the state's value, so the order must follow eState; any value past the end prints
    // "?".
    static constexpr std::array<const char*, 7> kNames{"ConnectDevice",    "UpToDate",  "UpdateAvailable", "Updating",
                                                       "UpdateModeFailed", "Succeeded", "Failed"};
    return state < kNames.size() ? kNames[state] : "?";
}

// Prints "state NAME" and "about shown|hidden" whenever they change.
class DemoApp final : public FirmwareUpdaterApp {
public:
    using FirmwareUpdaterApp::FirmwareUpdaterApp;

    bool init() override
    {
        if (!FirmwareUpdaterApp::init())
            return false;
        std::printf("window ready\n");
        watch();
        return true;
    }

    void shutdown(bool initOk) override
    {
        // Cancelled first, so no watch call is left pending once the base shutdown begins.
        cancelCall(m_watchCall);
        FirmwareUpdaterApp::shutdown(initOk);
    }

private:
    void watch()
    {
        // With no wizard nothing is printed, but the watch still reschedules itself.
        if (const UpdateWizardMainWidget* shown = wizard()) {
            // Both optionals start empty, so the first pass that finds a wizard prints both lines.
            if (m_state != shown->state()) {
                m_state = shown->state();
                std::printf("state %s\n", stateName(*m_state));
            }
            if (m_about != shown->aboutShown()) {
                m_about = shown->aboutShown();
                std::printf("about %s\n", *m_about ? "shown" : "hidden");
            }
        }
        // The call id is kept in m_watchCall, where shutdown's cancelCall finds it.
        callAfter(m_watchCall, kWatchMicroseconds, [this] { watch(); });
    }

    std::uint64_t m_watchCall = 0;
    std::optional<UpdateWizardMainWidget::eState> m_state;
    std::optional<bool> m_about;
};

} // namespace

DemoModule::DemoModule() : MQ4DUOUpdaterAppModule({kDemoWindowTitle, kDemoInstanceId, true}) {}

std::unique_ptr<UIA::IApplication> DemoModule::createApplication(FirmwareUpdaterDescription& description)
{
    // The module's application is this watching subclass rather than the plain updater app.
    return std::make_unique<DemoApp>(&description);
}

} // namespace VQ::MQ4DUO::Demo
