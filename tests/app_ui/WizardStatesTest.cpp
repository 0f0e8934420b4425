// The wizard's states: what each presenter shows, what moves it on, its
// polling of the update result and the question after a long wait.
#include "WizardTestSupport.h"

#include "VQ/VWL/Widget/Button.h"
#include "VQ/VWL/Widget/Label.h"

#include <algorithm>
#include <deque>
#include <functional>

namespace VQ::MQ4DUO {
namespace {

using namespace WizardTest;
using State = UpdateWizardMainWidget::eState;

// Path prefixes for at, relative to the wizard. kRows ends in "#", so appending a digit picks the
// n-th of the revision rows that share one id. For example, kRows + "1" is the second row, the
// installed revision.
const std::string kBody = "FirmwareUpdaterBodyPanel/";
const std::string kInfo = kBody + "FirmwareUpdaterInfoPanel";
const std::string kRows =
    kBody + "FirmwareUpdaterFirmwarePanel/FirmwareUpdaterFirmwarePanelBody/FirmwareUpdaterFirmwarePanelRevisions/"
            "FirmwareUpdaterFirmwarePanelRevisionsRow#";

// The texts the info label is expected to show in each state. They are compared whole, so any
// change of wording in the wizard must be made here as well.
const std::string kConnect = "Please connect your Mixora Q4 Duo and click RESCAN.";
const std::string kUpToDate = "Currently there is no newer firmware for your Mixora Q4 Duo.";
const std::string kAvailable = "A firmware update is available for your Mixora Q4 Duo. To update the firmware now, "
                               "click UPDATE. To update the firmware later, click QUIT.";
const std::string kUpdating =
    "Please stand by while your Mixora Q4 Duo is being updated and do not disconnect it from USB.";
const std::string kModeFailed =
    "Your Mixora Q4 Duo failed to boot into firmware update mode and could not be properly updated. To boot your "
    "Mixora Q4 Duo into firmware update mode, please power-cycle it and click RETRY.";
const std::string kSucceeded = "The firmware of your Mixora Q4 Duo was successfully updated.";
// Shown during Updating once the thread has reported 1 and the first search for the rebooted
// device has run.
const std::string kReboot = "Update successful, waiting for reboot...";

// Builds the failure text with the error code in parentheses; failedMessage(-2), for example,
// contains "(error -2)". The rows use -1 when the thread does not start and -2 for a failed
// download. They use 1 when the device comes back at the old revision or the long wait is
// declined.
std::string failedMessage(int error)
{
    return "An error occurred while updating your Mixora Q4 Duo (error " + std::to_string(error) +
           "). Please disconnect the Mixora Q4 Duo, unpower it and quit the MQ4DUO Updater. Then reconnect the "
           "Mixora Q4 Duo, restart MQ4DUO Updater and try performing the update again. Alternatively contact the "
           "VQ Technical Support.";
}

// Everything a presenter may set, read back from the widgets.
struct tView {
    std::string message;
    std::string background; // and icon, "background/icon"
    std::string action;     // caption, "(hidden)" appended when hidden
    std::string quit;
    // The "state" attribute of the installed revision's value label. The views below expect
    // "success", "fail", "neutral" or "".
    std::string installedState;
    bool deviceOverlay = true;
    bool icon = true;
    bool wheel = false; // shown and running
    std::string marks;  // hasFocus of Action and Quit
    std::string fields; // updater, installed, serial
    // The defaulted equality compares every member, so one EXPECT_EQ checks everything a presenter
    // set.
    bool operator==(const tView&) const = default;
};

// Prints one member per line so that gtest's failure output shows which part of two views differs.
std::ostream& operator<<(std::ostream& out, const tView& v)
{
    return out << "\n  message " << v.message << "\n  mood " << v.background << "\n  action " << v.action
               << "\n  quit " << v.quit << "\n  installed state " << v.installedState << "\n  overlay "
               << v.deviceOverlay << " icon " << v.icon << " wheel " << v.wheel << "\n  marks " << v.marks
               << "\n  fields " << v.fields;
}

// Gives an empty string when the widget has no such attribute, so an unset attribute and an empty
// one read the same, as kConnectView's installedState expects.
std::string attributeOf(VWL::Widget& w, const char* name)
{
    const std::string* value = w.attribute(VWL::InternedName(name));
    return value ? *value : "";
}

// Casts without a check; it is used only on the revision rows' Value widgets, which the tree test
// shows are Labels.
std::string textOf(VWL::Widget& w) { return static_cast<VWL::Label&>(w).text(); }

// Reads each tView field from the widget tree by path. The wheel is cast to its own type because
// running() belongs to it.
tView viewOf(WizardScene& scene)
{
    auto& root = *scene.wizard;
    auto caption = [&](const char* id) {
        auto& b = scene.button(id);
        return b.text() + (b.isVisible() ? "" : " (hidden)");
    };
    auto& wheel = static_cast<SpinningProgressWheel&>(at(root, kInfo + "/FirmwareUpdaterSpinningProgressWheel"));
    tView v;
    v.message =
        static_cast<VWL::MultilineLabel&>(at(root, kInfo + "/FirmwareUpdaterInfoPanelLabelBar/FirmwareUpdaterInfoPanelLabel"))
            .text();
    v.background = attributeOf(at(root, kInfo), "background") + "/" +
                   attributeOf(at(root, kInfo + "/FirmwareUpdaterInfoPanelIcon"), "icon");
    v.action = caption("FirmwareUpdaterButtonAction");
    v.quit = caption("FirmwareUpdaterButtonQuit");
    v.installedState = attributeOf(at(root, kRows + "1/Value"), "state");
    v.deviceOverlay = at(root, kBody + "FirmwareUpdaterFirmwarePanel/FirmwareUpdaterFirmwarePanelBody/"
                                       "FirmwareUpdaterFirmwarePanelDeviceImage/"
                                       "FirmwareUpdaterFirmwarePanelDeviceImageOverlay")
                          .isVisible();
    v.icon = at(root, kInfo + "/FirmwareUpdaterInfoPanelIcon").isVisible();
    // A side check made on every read: a shown but stopped wheel, or a hidden running one, fails
    // the test here even when the two views compare equal.
    EXPECT_EQ(wheel.isVisible(), wheel.running()) << "the wheel turns exactly while it is shown";
    v.wheel = wheel.isVisible() && wheel.running();
    v.marks = attributeOf(scene.button("FirmwareUpdaterButtonAction"), "hasFocus") + "/" +
              attributeOf(scene.button("FirmwareUpdaterButtonQuit"), "hasFocus");
    // Joins the three Value texts with spaces: updater, then installed, then serial. For example:
    // "0.2.9 0.2.8 MQ4D-000123".
    v.fields = textOf(at(root, kRows + "0/Value")) + " " + textOf(at(root, kRows + "1/Value")) + " " +
               textOf(at(root, kRows + "2/Value"));
    return v;
}

// Steps a person or the update thread takes.
enum class eStep { Action, Tick, Result0, Result1, ResultMinus2, DeviceBackCurrent };

// One row of the transition table. The script prepares the fake device before start, and the steps
// are taken after start. The row also holds the state, view and call log expected at the end.
struct tTransition {
    const char* name;
    std::function<void(FakeDevice&)> script;
    std::vector<eStep> steps;
    State state;
    tView view;
    std::vector<std::string> calls;
};

// Applies one step to a started scene. The result steps only write the value the wizard reads
// through the device's slot, so they take effect at the next tick, not at once.
void run(WizardScene& scene, eStep step)
{
    switch (step) {
    case eStep::Action:
        scene.click("FirmwareUpdaterButtonAction");
        break;
    case eStep::Tick:
        scene.tick();
        break;
    case eStep::Result0:
        *scene.device.slot = 0;
        break;
    case eStep::Result1:
        *scene.device.slot = 1;
        break;
    case eStep::ResultMinus2:
        *scene.device.slot = -2;
        break;
    // Makes the next search find the device at 0.2.9, the updater firmware revision shown in the
    // views, so its return counts as success.
    case eStep::DeviceBackCurrent:
        scene.device.installed = "0.2.9";
        scene.device.findAnswers.push_back(true);
        break;
    }
}

// A connected device at 0.2.8 and the answers of its operations in order:
// searches, switches to DFU mode, switches again, thread starts.
auto oldDevice(std::deque<bool> finds, std::deque<bool> enters, std::deque<bool> reenters, std::deque<bool> starts)
{
    // Captures the four queues by copy, so every scene that runs the script starts from full
    // queues.
    return [=](FakeDevice& d) {
        d.installed = "0.2.8";
        d.findAnswers = finds;
        d.enterAnswers = enters;
        d.reenterAnswers = reenters;
        d.startAnswers = starts;
    };
}

// Without a device, the installed and serial fields show "-". This is the only view where the
// device overlay stays shown. Action (RESCAN) holds the focus mark.
const tView kConnectView{kConnect, "info/error", "RESCAN", "QUIT", "", true, true, false, "true/false",
                         "0.2.9 - -"};
// Nothing is left to do, so Action is hidden with its "<disabled>" caption and Quit takes the
// mark.
const tView kUpToDateView{kUpToDate, "ok/ok", "<disabled> (hidden)", "QUIT", "success", false, true, false,
                          "false/true", "0.2.9 0.2.9 MQ4D-000123"};
const tView kAvailableView{kAvailable, "info/error", "UPDATE", "QUIT", "fail", false, true, false, "true/false",
                           "0.2.9 0.2.8 MQ4D-000123"};
// The mark is left as UpdateAvailable or UpdateModeFailed set it.
const tView kUpdatingView{kUpdating, "info/error", "<disabled> (hidden)", "QUIT (hidden)", "neutral", false, false,
                          true, "true/false", "0.2.9 0.2.8 MQ4D-000123"};
// Same layout as kAvailableView, but with the error background and icon and a RETRY caption. The
// installed state turns "neutral".
const tView kModeFailedView{kModeFailed, "error/error", "RETRY", "QUIT", "neutral", false, true, false, "true/false",
                            "0.2.9 0.2.8 MQ4D-000123"};

// After the download started: the installed revision stays "neutral".
tView failedView(int error)
{
    // Action is hidden and Quit takes the mark, as in the Succeeded view.
    return {failedMessage(error), "error/error", "<disabled> (hidden)", "QUIT", "neutral", false, true, false,
            "false/true", "0.2.9 0.2.8 MQ4D-000123"};
}

// Each row runs in a fresh scene. The call log includes the calls made by start, so every row
// begins with "read", "find", plus another "read" once a device is found.
TEST(WizardStates, TransitionsShowEverythingTheirStateSets)
{
    using enum eStep;
    // Trace of "RETRY: re-entering fails, a new search and switch succeed": UPDATE takes
    // enter=false and shows UpdateModeFailed. RETRY tries reenter, whose queue is empty, so it
    // fails. Then it searches (true), switches (true) and starts the thread (true), ending in
    // Updating. Rows such as "UPDATE, the switch to DFU mode fails" likewise expect an empty
    // answer queue to act as a failure.
    const std::vector<tTransition> table = {
        {"start without a device", [](FakeDevice&) {}, {}, State::ConnectDevice, kConnectView, {"read", "find"}},
        {"start with a current device", withDevice("0.2.9"), {}, State::UpToDate, kUpToDateView,
         {"read", "find", "read"}},
        {"start with an old device", withDevice("0.2.8"), {}, State::UpdateAvailable, kAvailableView,
         {"read", "find", "read"}},
        {"RESCAN without a device changes nothing", [](FakeDevice&) {}, {Action}, State::ConnectDevice, kConnectView,
         {"read", "find", "find"}},
        {"RESCAN finds the device",
         [](FakeDevice& d) { d.findAnswers = {false, true}; },
         {Action},
         State::UpdateAvailable,
         kAvailableView,
         {"read", "find", "find", "read"}},
        {"UPDATE, the switch to DFU mode fails",
         withDevice("0.2.8"),
         {Action},
         State::UpdateModeFailed,
         kModeFailedView,
         {"read", "find", "read", "enter"}},
        {"UPDATE starts the download",
         oldDevice({true}, {true}, {}, {true}),
         {Action},
         State::Updating,
         kUpdatingView,
         {"read", "find", "read", "enter", "start"}},
        {"UPDATE, the thread refuses to start",
         oldDevice({true}, {true}, {}, {}),
         {Action},
         State::Failed,
         failedView(-1),
         {"read", "find", "read", "enter", "start"}},
        {"RETRY after a power-cycle: re-entering succeeds",
         oldDevice({true}, {false}, {true}, {true}),
         {Action, Action},
         State::Updating,
         kUpdatingView,
         {"read", "find", "read", "enter", "reenter", "start"}},
        {"RETRY: re-entering fails, a new search and switch succeed",
         oldDevice({true, true}, {false, true}, {}, {true}),
         {Action, Action},
         State::Updating,
         kUpdatingView,
         {"read", "find", "read", "enter", "reenter", "find", "enter", "start"}},
        {"RETRY without the device stays",
         withDevice("0.2.8"),
         {Action, Action},
         State::UpdateModeFailed,
         kModeFailedView,
         {"read", "find", "read", "enter", "reenter", "find"}},
        {"RETRY: found again but the switch fails again",
         oldDevice({true, true}, {}, {}, {}),
         {Action, Action},
         State::UpdateModeFailed,
         kModeFailedView,
         {"read", "find", "read", "enter", "reenter", "find", "enter"}},
        {"RETRY, the thread refuses to start",
         oldDevice({true}, {false}, {true}, {}),
         {Action, Action},
         State::Failed,
         failedView(-1),
         {"read", "find", "read", "enter", "reenter", "start"}},
        {"the download fails",
         oldDevice({true}, {true}, {}, {true}),
         {Action, Tick, Tick, ResultMinus2, Tick},
         State::Failed,
         failedView(-2),
         {"read", "find", "read", "enter", "start"}},
        {"the device comes back with the image's revision",
         oldDevice({true}, {true}, {}, {true}),
         {Action, Tick, Result1, DeviceBackCurrent, Tick},
         State::Succeeded,
         {kSucceeded, "ok/ok", "<disabled> (hidden)", "FINISH", "success", false, true, false, "false/true",
          "0.2.9 0.2.9 MQ4D-000123"},
         {"read", "find", "read", "enter", "start", "find", "read"}},
        {"the device comes back with the old revision",
         oldDevice({true, true}, {true}, {}, {true}),
         {Action, Result1, Tick, Tick},
         State::Failed,
         failedView(1),
         {"read", "find", "read", "enter", "start", "find", "read"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        WizardScene scene;
        // The script must run before start, since start installs the device into the wizard and
        // the wizard queries it at once.
        row.script(scene.device);
        scene.start();
        for (eStep step : row.steps)
            run(scene, step);
        EXPECT_EQ(scene.wizard->state(), row.state);
        EXPECT_EQ(viewOf(scene), row.view);
        // Compares the whole ordered log, so an extra or missing device call fails the row, as do
        // a wrong state or view.
        EXPECT_EQ(scene.device.calls, row.calls);
    }
}

// A scene that has just started the download.
struct UpdatingScene : WizardScene {
    // Clears the log after driveTo, so the tests below count only what the wizard calls once the
    // download is running.
    UpdatingScene()
    {
        driveTo(*this, State::Updating);
        device.calls.clear();
    }
    // Counts the searches in the log. The tests below use this count to measure how far the
    // polling has gone.
    int finds() const { return int(std::count(device.calls.begin(), device.calls.end(), "find")); }
    SpinningProgressWheel& wheel()
    {
        return static_cast<SpinningProgressWheel&>(at(*wizard, kInfo + "/FirmwareUpdaterSpinningProgressWheel"));
    }
};

// While the thread works the result is read at every tick (40 ms) and the
// wheel moves; after the download one search every 25 ticks (1 s).
TEST(WizardStates, PollsEveryTickThenSearchesEveryTwentyFifthTick)
{
    UpdatingScene scene;
    // With no result yet, each of the 10 ticks turns the wheel once and makes no search.
    scene.tick(10);
    EXPECT_EQ(scene.wheel().tickCount(), 10);
    EXPECT_EQ(scene.finds(), 0);
    // One remaining tick means the wizard's timer is due on every pane tick while it polls the
    // result.
    EXPECT_EQ(scene.pane.remainingTicks(*scene.wizard), 1);

    *scene.device.slot = 1;
    // The first tick after a result of 1 searches at once, sets the wait counter to 1 and shows
    // kReboot. The search fails because the find queue was used up at start.
    scene.tick();
    EXPECT_EQ(scene.finds(), 1);
    EXPECT_EQ(scene.wizard->rebootWaitTicks(), 1);
    EXPECT_EQ(viewOf(scene).message, kReboot);
    EXPECT_EQ(viewOf(scene).background, "info/error");
    EXPECT_TRUE(viewOf(scene).wheel);
    // After the first search, the next one comes 25 ticks later, not 24.
    scene.tick(24);
    EXPECT_EQ(scene.finds(), 1);
    scene.tick();
    EXPECT_EQ(scene.finds(), 2);
    // 250 ticks give 10 more searches: 2 + 10 = 12.
    scene.tick(25 * 10);
    EXPECT_EQ(scene.finds(), 12);
    EXPECT_EQ(scene.wizard->rebootWaitTicks(), 12);
    // One wheel tick per search: a frame every two seconds.
    EXPECT_EQ(scene.wheel().tickCount(), 22);
    EXPECT_EQ(scene.wizard->state(), State::Updating);
    // No "read" appears, because no search ever finds the device.
    EXPECT_EQ(scene.device.calls, std::vector<std::string>(12, "find"));
}

// The countdown waits while the window content is hidden.
TEST(WizardStates, CountsOnlyTicksWhileVisible)
{
    UpdatingScene scene;
    *scene.device.slot = 1;
    // The 5 ticks while hidden leave the countdown untouched, so the first visible tick still
    // makes the first search.
    scene.wizard->setVisible(false);
    scene.tick(5);
    EXPECT_EQ(scene.finds(), 0);
    scene.wizard->setVisible(true);
    scene.tick();
    EXPECT_EQ(scene.finds(), 1);
}

// The first question follows the 301st search (the 300 counted ones, then
// one that finds the counter full); Yes sets the counter to 1, so the next
// question follows 300 more searches; No ends in the failure with error 1.
TEST(WizardStates, AsksAfterThreeHundredSearchesYesWaitsLongerNoFails)
{
    ScopedMessageBoxes boxes;
    // Yes answers the first question and No the second; a third question would also get No from
    // the empty queue.
    boxes.boxes->answers = {GP::eMessageBoxAnswer::Yes, GP::eMessageBoxAnswer::No};
    UpdatingScene scene;
    *scene.device.slot = 1;
    scene.tick(); // the first search, at once
    // 299 more searches at 25 ticks each make 1 + 299 = 300, and no question comes yet, since the
    // counter only now reaches 300.
    scene.tick(25 * 299);
    EXPECT_EQ(scene.finds(), 300);
    EXPECT_EQ(scene.wizard->rebootWaitTicks(), 300);
    EXPECT_TRUE(boxes.boxes->requests.empty());

    // The 301st search finds the counter full and asks. Yes resets the counter to 1.
    scene.tick(25);
    EXPECT_EQ(scene.finds(), 301);
    ASSERT_EQ(boxes.boxes->requests.size(), 1u);
    const auto& question = boxes.boxes->requests.front();
    EXPECT_EQ(question.text,
              "Your device is taking a long time to reconnect, would you like to try for another 5 min?\xE2\x80\x9C");
    EXPECT_EQ(question.caption, "MIXORA Q4 DUO UPDATER");
    EXPECT_EQ(question.icon, GP::eMessageBoxIcon::None);
    // Yes/No buttons with Yes as the default.
    EXPECT_EQ(question.buttons, GP::messageBoxButtons(GP::eMessageBoxButtons::YesNo, GP::eMessageBoxAnswer::Yes));
    EXPECT_EQ(scene.wizard->rebootWaitTicks(), 1);
    EXPECT_EQ(scene.wizard->state(), State::Updating);
    // The waiting message stays; it is set only at the first search.
    EXPECT_EQ(viewOf(scene).message, kReboot);

    // The counter goes from 1 to 300 through another 299 searches: 301 + 299 = 600.
    scene.tick(25 * 299);
    EXPECT_EQ(scene.finds(), 600);
    EXPECT_EQ(boxes.boxes->requests.size(), 1u);
    // The 601st search asks again. No ends the update in Failed with error 1, the same view as a
    // device that returns at the old revision.
    scene.tick(25);
    EXPECT_EQ(scene.finds(), 601);
    EXPECT_EQ(boxes.boxes->requests.size(), 2u);
    EXPECT_EQ(scene.wizard->state(), State::Failed);
    EXPECT_EQ(viewOf(scene), failedView(1));
    // Nothing is armed any more.
    scene.tick(100);
    EXPECT_EQ(scene.finds(), 601);
}

// A device that comes back during the long wait ends it.
TEST(WizardStates, DeviceBackDuringTheWaitSucceeds)
{
    UpdatingScene scene;
    *scene.device.slot = 1;
    // 1000 ticks hold 40 searches, at ticks 1, 26, ..., 976, and all of them fail. The 41st search
    // falls within the next 25 ticks and finds the device at 0.2.9.
    scene.tick(25 * 40);
    run(scene, eStep::DeviceBackCurrent);
    scene.tick(25);
    EXPECT_EQ(scene.wizard->state(), State::Succeeded);
}

// A tick outside Updating, or a click that cannot lead anywhere, changes
// nothing and calls nothing.
TEST(WizardStates, StrayTicksAndClicksInOtherStatesChangeNothing)
{
    // The three states a scene reaches by start alone, each with the device script that leads
    // there.
    const std::vector<std::pair<const char*, std::function<void(FakeDevice&)>>> starts = {
        {"ConnectDevice", [](FakeDevice&) {}},
        {"UpToDate", withDevice("0.2.9")},
        {"UpdateAvailable", withDevice("0.2.8")},
    };
    for (const auto& [name, script] : starts) {
        SCOPED_TRACE(name);
        WizardScene scene;
        script(scene.device);
        scene.start();
        const tView before = viewOf(scene);
        const auto state = scene.wizard->state();
        scene.device.calls.clear();
        // Calls the timer handler directly as well as ticking, so an unarmed timer cannot hide a
        // handler that would act outside Updating.
        scene.wizard->onTimer();
        scene.tick(30);
        EXPECT_EQ(scene.wizard->state(), state);
        EXPECT_EQ(viewOf(scene), before);
        EXPECT_TRUE(scene.device.calls.empty());
    }
    // Final states: neither ticks nor the hidden Action button do anything.
    UpdatingScene scene;
    *scene.device.slot = -2;
    scene.tick();
    ASSERT_EQ(scene.wizard->state(), State::Failed);
    const tView failed = viewOf(scene);
    scene.device.calls.clear();
    // The direct calls bypass the hidden Action button, so they check that the handlers themselves
    // ignore the final state.
    scene.wizard->onTimer();
    scene.wizard->onAction();
    EXPECT_EQ(viewOf(scene), failed);
    EXPECT_TRUE(scene.device.calls.empty());
}

// Quit asks the application to quit, except while updating.
TEST(WizardStates, QuitOutsideUpdatingOnly)
{
    UpdatingScene scene;
    int quits = 0;
    // Counts quit requests instead of ending the process.
    scene.wizard->setQuitRequest([&] { ++quits; });
    // Quit is hidden while updating, as kUpdatingView shows, so this click reaches no request.
    scene.click("FirmwareUpdaterButtonQuit");
    EXPECT_EQ(quits, 0);
    *scene.device.slot = -1;
    scene.tick();
    scene.click("FirmwareUpdaterButtonQuit");
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace VQ::MQ4DUO
