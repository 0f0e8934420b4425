// Pointer and key sequences into a pane; the button's signals out.
#include "WidgetTestSupport.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Input/KeyCodes.h"
#include "VQ/UIA/Input/Modifiers.h"

#include <gtest/gtest.h>

#include <sstream>

namespace VQ::VWL {
namespace {

// Root 200 x 100; the button at (10, 10), 18 x 18; a label at (100, 10).
struct ButtonScene {
    // The pane the scene's tree is rooted in; its update, tick and input calls drive every test.
    Pane pane;
    BarPtr root = Bar::create();
    ButtonPtr button = Button::create();
    LabelPtr label = Label::create();
    // Signals recorded in the order they arrived, as "name" or "name/button".
    std::vector<std::string> signals;
    // The connection handles are kept here so that they live as long as the scene does.
    std::vector<ButtonImpl::tSignal::Disconnector> connections;

    // The first update lays out the newly rooted tree; the size and positions set after it only
    // take effect in the second update.
    ButtonScene()
    {
        root->addChild(button, "button");
        root->addChild(label, "label");
        pane.setRoot(root, "root");
        pane.update();
        root->setSize(200, 100);
        button->setPosition(10, 10);
        label->setPosition(100, 10);
        pane.update();
        record(button->pressed, "pressed");
        record(button->released, "released");
        record(button->clicked, "clicked");
        record(button->rightClicked, "rightClicked");
        record(button->doubleClicked, "doubleClicked");
        record(button->entered, "entered");
        record(button->left, "left");
        record(button->timerExpired, "timerExpired");
        record(button->timerRepeated, "timerRepeated");
    }

    // name is captured by value, so each slot keeps its own copy. A signal whose data has a
    // nonzero button is recorded as, for example, "clicked/1"; key signals, and timer signals when
    // no button is down, carry 0 and are recorded bare.
    void record(ButtonImpl::tSignal& signal, std::string name)
    {
        connections.push_back(signal.connect([this, name](const ButtonImpl::tSignalData* data) {
            signals.push_back(data->button ? name + "/" + std::to_string(data->button) : name);
        }));
    }

    // "on"/"off" move onto the button or the label; "p1", "r1", "d1" press,
    // release, double-click with that button; "enter", "kpenter", "a" keys;
    // "tick".
    void run(const std::string& script)
    {
        // x and y persist across steps, so a press or release happens wherever the last "on" or
        // "off" moved the pointer; before any move it is at (0, 0), which is on the root and not
        // on the button.
        std::istringstream in(script);
        std::string step;
        std::int32_t x = 0, y = 0;
        while (in >> step) {
            if (step == "on" || step == "off") {
                // (15, 15) lies inside the button, which spans 10 to 28; (105, 15) lies inside the
                // label, which starts at 100.
                x = step == "on" ? 15 : 105;
                y = 15;
                pane.mouseMove(x, y, 0);
            } else if (step[0] == 'p' || step[0] == 'r' || step[0] == 'd') {
                // The digit after the letter is the mouse button number, so "p4" presses button 4.
                const int kind = step[0] == 'p'   ? UIA::ButtonKind::kPress
                                 : step[0] == 'r' ? UIA::ButtonKind::kRelease
                                                  : UIA::ButtonKind::kDoubleClick;
                pane.mouseButton({x, y, 0, step[1] - '0', kind});
            } else if (step == "enter" || step == "kpenter" || step == "a") {
                UIA::tKeyRecord key;
                // "kpenter" combines the Enter code, the keypad flag and the Shift modifier into
                // one code; "a" sends the character code of 'A'.
                key.code = step == "enter"     ? UIA::KeyCode::kEnter
                           : step == "kpenter" ? std::int32_t(UIA::KeyCode::kEnter | UIA::KeyCode::kKeypad |
                                                              std::int32_t(UIA::Modifier::kShift))
                                               : 'A';
                pane.key(UIA::EventCode::kKeyDown, &key);
            } else if (step == "tick") {
                // Each tick advances every pending countdown in the pane by one.
                pane.tick();
            }
        }
    }

    // The recorded signals are joined with single spaces; the result is empty when nothing was
    // emitted.
    std::string text() const
    {
        std::string joined;
        for (const auto& s : signals)
            joined += (joined.empty() ? "" : " ") + s;
        return joined;
    }
};

// enterMode 0, 1 and 2 make Enter emit nothing, clicked or doubleClicked, as the Keys table shows;
// hoverTicks 0 means entering starts no countdown.
struct tSequenceCase {
    const char* name;
    bool doubleClickSwitch;
    int enterMode;
    int hoverTicks;
    const char* script;
    const char* expected;
};

class ButtonSequence : public ::testing::TestWithParam<tSequenceCase> {};

TEST_P(ButtonSequence, EmitsTheExpectedSignals)
{
    const tSequenceCase& c = GetParam();
    ButtonScene scene;
    scene.button->setDoubleClickEnabled(c.doubleClickSwitch);
    scene.button->setEnterMode(c.enterMode);
    scene.button->setHoverTicks(c.hoverTicks);
    // Keys reach the button only when keyboard input is switched on and the pane's input is set to
    // it; without both, the Enter cases would record nothing.
    scene.button->setKeyboardInput(true);
    scene.pane.setInput(scene.button.get());
    scene.run(c.script);
    EXPECT_EQ(scene.text(), c.expected) << c.script;
}

// Button 1 gives pressed, released and clicked. Button 2 gives only rightClicked, and button 4
// gives nothing. With the switch off, a double-click press acts as a press followed by a click,
// and its release gives released alone. A click needs the press and the release both on the
// button: a release after dragging out gives no clicked, and a press made elsewhere gives neither
// pressed nor clicked.
INSTANTIATE_TEST_SUITE_P(Pointer, ButtonSequence, ::testing::Values(
    tSequenceCase{"Click", false, 0, 0, "on p1 r1", "entered pressed/1 released/1 clicked/1"},
    tSequenceCase{"RightClick", false, 0, 0, "on p2 r2", "entered rightClicked/2"},
    tSequenceCase{"MiddleClickIgnored", false, 0, 0, "on p4 r4", "entered"},
    tSequenceCase{"DoubleClickSwitchOff", false, 0, 0, "on p1 r1 d1 r1",
                  "entered pressed/1 released/1 clicked/1 pressed/1 clicked/1 released/1"},
    tSequenceCase{"DoubleClickSwitchOn", true, 0, 0, "on p1 r1 d1 r1",
                  "entered pressed/1 released/1 clicked/1 pressed/1 doubleClicked/1 released/1"},
    tSequenceCase{"PressDragOutRelease", false, 0, 0, "on p1 off r1", "entered pressed/1 left released/1"},
    tSequenceCase{"PressDragOutAndBack", false, 0, 0, "on p1 off on r1",
                  "entered pressed/1 left entered released/1 clicked/1"},
    tSequenceCase{"PressElsewhereReleaseOn", false, 0, 0, "off p1 on r1", "entered"},
    tSequenceCase{"LeaveAndEnter", false, 0, 0, "on off on off", "entered left entered left"}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter emits no button number, so its signals are recorded bare. Keypad Enter with Shift counts
// as Enter, and other keys emit nothing.
INSTANTIATE_TEST_SUITE_P(Keys, ButtonSequence, ::testing::Values(
    tSequenceCase{"EnterModeNone", false, 0, 0, "enter", ""},
    tSequenceCase{"EnterModeClick", false, 1, 0, "enter", "clicked"},
    tSequenceCase{"EnterModeDoubleClick", false, 2, 0, "enter", "doubleClicked"},
    tSequenceCase{"KeypadEnterWithShift", false, 1, 0, "kpenter", "clicked"},
    tSequenceCase{"OtherKey", false, 1, 0, "a", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// At hoverTicks 2, four ticks after entering give two expired and repeated pairs. Leaving cancels
// the countdown. A release ends it: only one timerExpired appears, carrying button 1, and the
// three ticks after the release emit nothing.
INSTANTIATE_TEST_SUITE_P(Countdown, ButtonSequence, ::testing::Values(
    tSequenceCase{"RunsOutAndRestarts", false, 0, 2, "on tick tick tick tick",
                  "entered timerExpired timerRepeated timerExpired timerRepeated"},
    tSequenceCase{"LeaveCancels", false, 0, 2, "on tick off tick tick", "entered left"},
    tSequenceCase{"ReleaseCutsItShort", false, 0, 3, "on p1 tick r1 tick tick tick",
                  "entered pressed/1 timerExpired/1 released/1 clicked/1"},
    tSequenceCase{"NoHoverTicksNoTimer", false, 0, 0, "on tick tick tick", "entered"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonPointer, DisabledWidgetsLetClicksFallThrough)
{
    ButtonScene scene;
    // A disabled label on top of the button, as the About overlay has.
    auto cover = Label::create();
    // The cover is the button's own child, and it gets the same two updates as the scene's
    // constructor.
    scene.button->addChild(cover, "cover");
    scene.pane.update();
    cover->setPosition(0, 0);
    scene.pane.update();
    EXPECT_EQ(scene.pane.widgetAt(15, 15), cover.get());
    cover->setEnabled(false);
    EXPECT_EQ(scene.pane.widgetAt(15, 15), scene.button.get());
    scene.run("on p1 r1");
    EXPECT_EQ(scene.text(), "entered pressed/1 released/1 clicked/1");
    // A disabled button itself takes nothing; its parent gets the pointer.
    scene.button->setEnabled(false);
    // Disabling the button passes hit-testing to the root, but the hover is cleared rather than
    // moved to the root.
    EXPECT_EQ(scene.pane.widgetAt(15, 15), scene.root.get());
    EXPECT_EQ(scene.pane.hovered(), nullptr);
}

TEST(ButtonSignals, SlotsMayDisconnectThemselvesAndRemoveTheirButton)
{
    ButtonScene scene;
    int calls = 0;
    // The handle is declared before connect, so the slot can capture it by reference and
    // disconnect itself during its own emission; the second click therefore finds no slot.
    ButtonImpl::tSignal::Disconnector self;
    self = scene.button->clicked.connect([&](const ButtonImpl::tSignalData*) {
        ++calls;
        self.disconnect();
    });
    scene.run("on p1 r1 p1 r1");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(self.connected());

    // Removing the button from inside its own slot: it is not called again.
    scene.signals.clear();
    // The raw pointer is captured because the test drops its own shared pointer. After that the
    // root holds the last owner, so removing the button inside its clicked slot destroys it, which
    // is what weak.expired() checks.
    Button* raw = scene.button.get();
    scene.button->clicked.connect([&, raw](const ButtonImpl::tSignalData*) { scene.root->removeChild(raw); });
    std::weak_ptr<Button> weak = scene.button;
    scene.button.reset();
    scene.run("on p1 r1");
    EXPECT_TRUE(weak.expired()) << scene.text();
    EXPECT_EQ(scene.pane.hovered(), nullptr);
    EXPECT_EQ(scene.pane.pressed(), nullptr);
    EXPECT_EQ(scene.pane.input(), nullptr);
    // The pane no longer has a button here; this run checks only that presses and ticks go through
    // without touching it.
    scene.run("on p1 r1 tick");
}

TEST(PaneForgetting, RemovedWidgetsLeaveEveryRole)
{
    ButtonScene scene;
    scene.button->setKeyboardInput(true);
    scene.button->setHoverTicks(5);
    // With hoverTicks 5, entering starts the countdown, which is still 5 because no tick has run;
    // the press makes the button the pane's pressed widget.
    scene.run("on p1");
    scene.pane.setInput(scene.button.get());
    scene.pane.setFocus(scene.button.get());
    ASSERT_EQ(scene.pane.pressed(), scene.button.get());
    ASSERT_EQ(scene.pane.remainingTicks(*scene.button), 5);
    auto removed = scene.root->removeChild(scene.button.get());
    EXPECT_EQ(scene.pane.hovered(), nullptr);
    EXPECT_EQ(scene.pane.pressed(), nullptr);
    EXPECT_EQ(scene.pane.focus(), nullptr);
    EXPECT_EQ(scene.pane.input(), nullptr);
    EXPECT_EQ(scene.pane.remainingTicks(*removed), 0);
    scene.signals.clear();
    // Six ticks go past the 5 the button had left; with the release and Enter, this proves the
    // removed button emits nothing after removal.
    scene.run("r1 tick tick tick tick tick tick enter");
    EXPECT_EQ(scene.text(), "");
    // Destroyed while counting down: the tick skips it.
    auto other = Button::create();
    scene.root->addChild(other, "other");
    // One tick leaves 1 of the 2. The button is then removed and destroyed, and the two later
    // ticks must pass over it without touching it.
    other->requestTimer(2);
    scene.pane.tick();
    other->parent()->removeChild(other.get());
    other.reset();
    scene.pane.tick();
    scene.pane.tick();
}

} // namespace
} // namespace VQ::VWL

namespace VQ::VWL {
namespace {

TEST(PaneCountdown, HiddenWidgetsWaitAndEarlyRequestsCountOnceAdded)
{
    ButtonScene scene;
    int fired = 0;
    auto early = Button::create();
    early->timerExpired.connect([&](const ButtonImpl::tSignalData*) { ++fired; });
    // Not in a pane yet: the request waits for it.
    early->requestTimer(2);
    scene.root->addChild(early, "early");
    EXPECT_EQ(scene.pane.remainingTicks(*early), 2);
    // A hidden widget's countdown does not move: two ticks leave it at 2, and only the two ticks
    // after it is shown again fire it.
    early->setVisible(false);
    scene.pane.tick();
    scene.pane.tick();
    EXPECT_EQ(scene.pane.remainingTicks(*early), 2);
    early->setVisible(true);
    scene.pane.tick();
    EXPECT_EQ(fired, 0);
    scene.pane.tick();
    EXPECT_EQ(fired, 1);
    // Stopped entries are dropped; n <= 0 stops.
    EXPECT_EQ(scene.pane.remainingTicks(*early), 0);
    early->requestTimer(3);
    // The -1 replaces the pending 3 and stops the timer, so the next three ticks fire nothing.
    early->requestTimer(-1);
    scene.pane.tick();
    scene.pane.tick();
    scene.pane.tick();
    EXPECT_EQ(fired, 1);
}

} // namespace
} // namespace VQ::VWL
