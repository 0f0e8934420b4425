// What each state of the wizard shows, and what moves it on.
#include "VQ/MQ4DUO/UI/UpdateWizardMainWidget.h"

#include "PositionalText.h"

#include "VQ/GP/MessageBox.h"
#include "VQ/UIA/App/Application.h"

#include <iterator>
#include <string>

namespace VQ::MQ4DUO {

namespace {

// Set only on the first reboot search, while the wheel keeps turning on later ones.
constexpr const char* kRebootMessage = "Update successful, waiting for reboot...";
// Asked in a Yes/No box, titled with the wizard title, once the reboot searches have run out.
constexpr const char* kWaitLongerQuestion =
    "Your device is taking a long time to reconnect, would you like to try for another 5 min?\u201C";
// The caption the Action button carries while a state hides it.
constexpr const char* kHiddenCaption = "<disabled>";
// Shown in the installed revision and serial number fields when ConnectDevice is presented.
constexpr const char* kNoRevision = "-";
// The error number shown when the device came back wrong or not at all.
constexpr std::int32_t kRebootError = 1;

} // namespace

namespace DETAIL {

// The button a state suggests (its picture changes; not keyboard focus).
enum class eMark : std::uint8_t { Unchanged, Action, Quit };

// The information panel's picture and the icon's frame, set together.
struct tMood {
    const char* background;
    const char* icon;
};

// What presenting a state sets; what it leaves alone stays as it was.
struct tPresentation {
    // A pattern in which %1% is the device name, %2% the error number and %3% the display name.
    const char* message;
    tMood mood;
    const char* actionCaption; // null: Action hidden
    // Quit's visibility is set by every state, unlike its caption.
    bool quitShown;
    const char* quitCaption;    // null: unchanged
    const char* installedState; // null: unchanged
    // Only hides the overlay; no row shows it again.
    bool hidesDeviceOverlay;
    bool iconShown;
    // Controls both the wheel's visibility and whether it is started or stopped.
    bool wheelRuns;
    eMark mark;
};

} // namespace DETAIL

namespace {

using DETAIL::eMark;
using DETAIL::tMood;
using DETAIL::tPresentation;

constexpr tMood kInfo{"info", "error"};
constexpr tMood kOk{"ok", "ok"};
constexpr tMood kError{"error", "error"};

// Indexed by eState.
const tPresentation kPresentations[] = {
    {"Please connect your %1% and click RESCAN.", kInfo, "RESCAN", true, nullptr, nullptr, false, true, false,
     eMark::Action},
    {"Currently there is no newer firmware for your %1%.", kOk, nullptr, true, nullptr, "success", true, true, false,
     eMark::Quit},
    {"A firmware update is available for your %1%. To update the firmware now, click UPDATE. To update the firmware "
     "later, click QUIT.",
     kInfo, "UPDATE", true, nullptr, "fail", true, true, false, eMark::Action},
    {"Please stand by while your %1% is being updated and do not disconnect it from USB.", kInfo, nullptr, false,
     nullptr, "neutral", false, false, true, eMark::Unchanged},
    {"Your %1% failed to boot into firmware update mode and could not be properly updated. To boot your %1% into "
     "firmware update mode, please power-cycle it and click RETRY.",
     kError, "RETRY", true, nullptr, "neutral", false, true, false, eMark::Action},
    {"The firmware of your %1% was successfully updated.", kOk, nullptr, true, "FINISH", "success", false, true, false,
     eMark::Quit},
    {"An error occurred while updating your %1% (error %2%). Please disconnect the %1%, unpower it and quit the %3%. "
     "Then reconnect the %1%, restart %3% and try performing the update again. Alternatively contact the VQ "
     "Technical Support.",
     kError, nullptr, true, nullptr, nullptr, false, true, false, eMark::Quit},
};
static_assert(std::size(kPresentations) == UpdateWizardMainWidget::Failed + 1);

} // namespace

// Must be called before any click, as onAction calls the stored operations without checking them.
void UpdateWizardMainWidget::setOperations(std::function<bool()> findDevice, std::function<bool()> enterUpdateMode,
                                           std::function<bool()> reenterUpdateMode,
                                           std::function<bool(tUpdateResultSlot&)> startUpdate,
                                           tReadDeviceInfo readDeviceInfo)
{
    m_findDevice = std::move(findDevice);
    m_enterUpdateMode = std::move(enterUpdateMode);
    m_reenterUpdateMode = std::move(reenterUpdateMode);
    m_startUpdate = std::move(startUpdate);
    m_readDeviceInfo = std::move(readDeviceInfo);
    // ConnectDevice is entered first, because onAction dispatches on m_state.
    enter(ConnectDevice);
    // A device that is already connected is picked up without a click.
    onAction();
}

void UpdateWizardMainWidget::enter(eState state, std::int32_t errorNumber)
{
    // present does not read m_state, so the state is recorded only after the screen shows it.
    present(state, errorNumber);
    m_state = state;
}

void UpdateWizardMainWidget::present(eState state, std::int32_t errorNumber)
{
    // Only ConnectDevice clears the installed revision and serial number fields back to the
    // placeholder.
    if (state == ConnectDevice)
        refreshRevisionFields();
    apply(kPresentations[state], errorNumber);
}

void UpdateWizardMainWidget::apply(const DETAIL::tPresentation& row, std::int32_t errorNumber)
{
    // All three arguments are passed every time and unused ones are ignored; Failed with error -3
    // shows "(error -3)".
    setMessage(formatPositional(row.message, {m_deviceName, std::to_string(errorNumber), m_displayName}), row.mood);
    // A null caption hides the Action button and parks it on kHiddenCaption.
    if (row.actionCaption) {
        setCaption(*m_actionButton, row.actionCaption);
        m_actionButton->setVisible(true);
    } else {
        setCaption(*m_actionButton, kHiddenCaption);
        m_actionButton->setVisible(false);
    }
    m_quitButton->setVisible(row.quitShown);
    if (row.quitCaption)
        setCaption(*m_quitButton, row.quitCaption);
    if (row.installedState)
        m_installedValue->setAttribute("state", row.installedState);
    if (row.hidesDeviceOverlay)
        m_deviceImageOverlay->setVisible(false);
    m_infoIcon->setVisible(row.iconShown);
    m_progressWheel->setVisible(row.wheelRuns);
    if (row.wheelRuns)
        m_progressWheel->start();
    else
        m_progressWheel->stop();
    // Unchanged keeps the previous state's marks; Updating, for instance, keeps the Action mark
    // set by UpdateAvailable.
    if (row.mark != eMark::Unchanged)
        markButton(row.mark == eMark::Action);
}

// The mood is always applied, but a relayout is requested only when the text changes, because the
// label's height drives the centering in afterLayout.
void UpdateWizardMainWidget::setMessage(const std::string& text, const DETAIL::tMood& mood)
{
    m_infoPanel->setAttribute("background", mood.background);
    m_infoIcon->setAttribute("icon", mood.icon);
    if (text == m_infoLabel->text())
        return;
    m_infoLabel->setText(text);
    requestLayout();
}

void UpdateWizardMainWidget::setCaption(VWL::Button& button, const char* caption)
{
    // An equal caption needs no relayout.
    if (button.text() == caption)
        return;
    button.setText(caption);
    requestLayout();
}

void UpdateWizardMainWidget::markButton(bool action)
{
    // Exactly one of the two buttons carries "true".
    m_actionButton->setAttribute("hasFocus", action ? "true" : "false");
    m_quitButton->setAttribute("hasFocus", action ? "false" : "true");
}

// Of the reading, only the newest revision is shown; the device info, installed revision and
// needed flag are discarded.
void UpdateWizardMainWidget::refreshRevisionFields()
{
    VHL2::USBDeviceInfo info;
    std::string installed, newest;
    bool needed = false;
    m_readDeviceInfo(info, installed, newest, needed);
    m_installedValue->setText(kNoRevision);
    m_serialValue->setText(kNoRevision);
    m_newestValue->setText(newest);
}

UpdateWizardMainWidget::tDeviceReading UpdateWizardMainWidget::showDevice()
{
    VHL2::USBDeviceInfo info;
    std::string installed, newest;
    bool needed = false;
    m_readDeviceInfo(info, installed, newest, needed);
    m_serialValue->setText(info.serialNumber);
    m_installedValue->setText(installed);
    m_newestValue->setText(newest);
    // Revisions are compared as exact strings, so "1.2" and "1.2.0" count as not current.
    return {needed, installed == newest};
}

void UpdateWizardMainWidget::onAction()
{
    switch (m_state) {
    case ConnectDevice:
        if (m_findDevice())
            enter(showDevice().updateNeeded ? UpdateAvailable : UpToDate);
        break;
    case UpdateAvailable:
        if (m_enterUpdateMode()) {
            enter(Updating);
            startUpdate();
        } else {
            enter(UpdateModeFailed);
        }
        break;
    case UpdateModeFailed:
        // Re-entering update mode is tried first, and then a fresh find followed by a normal
        // entry; if both fail, the state stays UpdateModeFailed and nothing is presented again.
        if (m_reenterUpdateMode() || (m_findDevice() && m_enterUpdateMode())) {
            enter(Updating);
            startUpdate();
        }
        break;
    case Updating:
        // Starts the update again from a cleared result slot.
        startUpdate();
        break;
    case UpToDate:
    case Succeeded:
    case Failed:
        break;
    }
}

void UpdateWizardMainWidget::startUpdate()
{
    // The slot and the reboot counter are cleared before m_startUpdate, which receives the slot by
    // reference and writes the result into it.
    m_updateResult = 0;
    m_rebootWaitTicks = 0;
    // On success the result is polled from the next timer tick; on failure the wizard moves to
    // Failed with whatever the slot holds.
    if (m_startUpdate(m_updateResult))
        requestTimer(1);
    else
        enter(Failed, m_updateResult.load());
}

void UpdateWizardMainWidget::onTimer()
{
    // Timer ticks are ignored outside Updating.
    if (m_state != Updating)
        return;
    const std::int32_t result = m_updateResult.load();
    // While the slot holds updateRunning, the wheel turns and polling continues every tick.
    if (result == updateRunning) {
        m_progressWheel->onTimer();
        requestTimer(1);
    } else if (result < 0) {
        enter(Failed, result);
    } else if (m_findDevice()) {
        if (showDevice().current)
            enter(Succeeded);
        else
            enter(Failed, kRebootError);
    } else if (m_rebootWaitTicks < kRebootSearches) {
        waitForReboot();
    } else {
        askToWaitLonger();
    }
}

void UpdateWizardMainWidget::waitForReboot()
{
    if (m_rebootWaitTicks == 0)
        setMessage(kRebootMessage, kInfo);
    ++m_rebootWaitTicks;
    m_progressWheel->onTimer();
    requestTimer(kRebootSearchTicks);
}

void UpdateWizardMainWidget::askToWaitLonger()
{
    const auto answer = GP::messageBox(kWaitLongerQuestion, GP::eMessageBoxButtons::YesNo, GP::eMessageBoxAnswer::Yes,
                                       GP::eMessageBoxIcon::None, m_title);
    if (answer == GP::eMessageBoxAnswer::Yes) {
        // The counter restarts at 1, not 0, so the reboot message is not set again and
        // kRebootSearches-1 more searches run before the question returns.
        m_rebootWaitTicks = 1;
        requestTimer(kRebootSearchTicks);
    } else {
        enter(Failed, kRebootError);
    }
}

void UpdateWizardMainWidget::onQuit()
{
    // Quit does nothing while an update is running.
    if (m_state == Updating)
        return;
    // An installed quit request takes precedence; without one the application quits, and if there
    // is no application instance nothing happens.
    if (m_quitRequest)
        m_quitRequest();
    else if (auto* application = UIA::Application::instance())
        application->quit();
}

} // namespace VQ::MQ4DUO
