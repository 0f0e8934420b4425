/*
 * Drives InputTranslator through two fake hosts and checks what it passes on. FakeHost turns each
 * event into one text line: the code, then " bubble" when bubbling was asked for, then the
 * record's fields. It lists capture, release and raise requests separately, and its handles flag
 * is what each send returns. The fixture refills the KeyTables from the fake layout before each
 * test, so letter keys resolve as on a US board. WarpHost then checks that a drag with a hidden
 * cursor keeps counting after the translator moves the cursor back from the screen edge.
 */
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Input/InputTranslator.h"
#include "VQ/UIA/Input/KeyCodes.h"
#include "VQ/UIA/Input/Modifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VQ::UIA {
namespace {

// Records the events as text, answers as told, and what the window was asked to do.
class FakeHost final : public InputHost {
public:
    // Each record is read as the type its code implies. Codes without a case add nothing after the
    // code. The return value tells the translator whether the window consumed the event.
    bool sendInputEvent(int code, void* data, bool bubble) override
    {
        std::string line = std::to_string(code) + (bubble ? " bubble" : "");
        switch (code) {
        case EventCode::kKeyDown: {
            auto& r = *static_cast<tKeyRecord*>(data);
            // Codes and physical keys print in lower-case hex without leading zeros, so a code
            // carrying the modifier mask shows it in its top digits while the physical key does
            // not.
            line += " " + hex(r.code) + " " + hex(r.physicalKey) + (r.firstPress ? " first" : " repeat");
            break;
        }
        case EventCode::kKeyUp: {
            auto& r = *static_cast<tKeyUpRecord*>(data);
            line += " " + hex(r.code) + " " + hex(r.physicalKey);
            break;
        }
        case EventCode::kModifiers:
            line += " " + hex(static_cast<tModifiersRecord*>(data)->mask);
            break;
        case EventCode::kText:
            line += " " + *static_cast<std::string*>(data);
            break;
        case EventCode::kMouseButton: {
            auto& r = *static_cast<tButtonRecord*>(data);
            line += " " + std::to_string(r.x) + "," + std::to_string(r.y) + " b" + std::to_string(r.button) + " k" +
                    std::to_string(r.kind);
            break;
        }
        case EventCode::kMouseMove:
        case EventCode::kMouseDrag:
        case EventCode::kMouseEnter:
        case EventCode::kMouseLeave: {
            auto& r = *static_cast<tPositionRecord*>(data);
            line += " " + std::to_string(r.x) + "," + std::to_string(r.y);
            break;
        }
        case EventCode::kMouseWheel: {
            auto& r = *static_cast<tWheelRecord*>(data);
            line += " " + std::to_string(r.x) + "," + std::to_string(r.y) + " d" + std::to_string(r.delta) + " v" +
                    std::to_string(r.vertical) + " " + hex(r.modifiers);
            break;
        }
        case EventCode::kMouseRelativeMotion: {
            auto& r = *static_cast<tMotionRecord*>(data);
            // Relative motion is kept whole for the test to inspect, so its line holds only the
            // code.
            motion = r;
            break;
        }
        default:
            break;
        }
        events.push_back(line);
        return handles;
    }
    void setMouseCapture(bool on) override { actions.push_back(on ? "capture" : "release"); }
    void raiseWindow() override { actions.push_back("raise"); }
    float inputScale() const override { return scale; }
    std::uint32_t layoutCharacter(int scanCode) const override
    {
        // Scan codes 0x04 to 0x1D give 'a' to 'z'; every other key types nothing on this layout.
        return scanCode >= 0x04 && scanCode <= 0x1D ? 'a' + (scanCode - 0x04) : 0;
    }

    static std::string hex(std::uint32_t value)
    {
        char text[16];
        // Sixteen characters hold the at most eight hex digits of a 32-bit value plus the
        // terminator.
        std::snprintf(text, sizeof text, "%x", value);
        return text;
    }

    std::vector<std::string> events;
    std::vector<std::string> actions;
    // With the default of false, every key counts as unhandled.
    bool handles = false;
    float scale = 1.0f;
    tMotionRecord motion;
};

class InputTranslatorTest : public ::testing::Test {
protected:
    // The layout is read into the tables once here; the translator, built from the same host and
    // tables, then resolves keys without further setup.
    void SetUp() override { tables.refill([this](int scanCode) { return host.layoutCharacter(scanCode); }); }

    FakeHost host;
    KeyTables tables;
    InputTranslator input{host, tables};
};

using Events = std::vector<std::string>;

TEST_F(InputTranslatorTest, AltAloneOnlyChangesTheModifiers)
{
    // Pressing Alt alone gives a modifier change on the way down and one back to no modifiers on
    // the way up, with no key event between.
    input.keyDown({ScanCode::kLeftAlt, true, false, true, Modifier::kAlt});
    input.keyUp({ScanCode::kLeftAlt, false, false, true, 0});
    EXPECT_EQ(host.events, (Events{"1103 bubble 40000000", "1103 bubble 0"}));
}

TEST_F(InputTranslatorTest, AltF4AndF10AreKeysAndUnhandledOnesAreLeftToThePlatform)
{
    input.keyDown({ScanCode::kLeftAlt, true, false, true, Modifier::kAlt});
    // While the host handles nothing, keyDown returns false so the platform may still act on
    // Alt+F4; F10 is sent as a key either way.
    EXPECT_FALSE(input.keyDown({ScanCode::kF4, true, false, true, Modifier::kAlt}));
    input.keyDown({ScanCode::kF10, true, false, true, Modifier::kAlt});
    EXPECT_EQ(host.events, (Events{"1103 bubble 40000000", "1100 bubble 40010004 10004 first",
                                   "1100 bubble 4001000a 1000a first"}));
    host.events.clear();
    host.handles = true;
    // A repeat arriving with no modifiers first sends the modifier change to zero, then the key
    // marked as a repeat. With handles set, keyDown reports true.
    EXPECT_TRUE(input.keyDown({ScanCode::kF10, true, true, true, 0}));
    EXPECT_EQ(host.events, (Events{"1103 bubble 0", "1100 bubble 1000a 1000a repeat"}));
}

TEST_F(InputTranslatorTest, KeyUpReportsTheKeyBeforeTheModifierChange)
{
    // The Shift key itself is reported as a key after its modifier change. On release the order
    // flips: the key-up line comes before the modifier change, as the last two expected lines
    // show.
    input.keyDown({0xE1, true, false, true, Modifier::kShift}); // left Shift
    input.keyDown({ScanCode::kA, true, false, true, Modifier::kShift});
    input.keyUp({ScanCode::kA, false, false, true, Modifier::kShift});
    input.keyUp({0xE1, false, false, true, 0});
    EXPECT_EQ(host.events, (Events{"1103 bubble 10000000", "1100 bubble 10000000 ffffffff first",
                                   "1100 bubble 10000041 41 first", "1101 bubble 10000041 41",
                                   "1101 bubble 0 ffffffff", "1103 bubble 0"}));
}

TEST_F(InputTranslatorTest, TextDropsControlCharacters)
{
    // A lone escape sends nothing at all. In the second call the tab is removed while the two-byte
    // UTF-8 letter stays, so one text event results.
    input.text("\x1b");
    input.text("a\tb\xC3\xA9");
    EXPECT_EQ(host.events, (Events{"1102 bubble ab\xC3\xA9"}));
}

TEST_F(InputTranslatorTest, ButtonsCaptureTheMouseAndAnEvenClickCountIsADoubleClick)
{
    // Each press asks for capture and each release gives it up. Kind 1 is a press, kind 2 a
    // release, and a press with click count 2 is kind 3; mouse button lines carry no bubble
    // marker.
    input.mouseButton({10, 20, 0}, MouseButton::kLeft, true, 1);
    input.mouseButton({10, 20, 0}, MouseButton::kLeft, false, 1);
    input.mouseButton({10, 20, 0}, MouseButton::kLeft, true, 2);
    EXPECT_TRUE(input.mouseCaptured());
    input.mouseButton({11, 20, 0}, MouseButton::kLeft, false, 2);
    // This right press is preceded by a raise request before its capture, as the end of the
    // expected action list shows.
    input.mouseButton({11, 20, 0}, MouseButton::kRight, true, 1);
    EXPECT_EQ(host.events, (Events{"1000 10,20 b1 k1", "1000 10,20 b1 k2", "1000 10,20 b1 k3", "1000 11,20 b1 k2",
                                   "1000 11,20 b2 k1"}));
    EXPECT_EQ(host.actions, (std::vector<std::string>{"capture", "release", "capture", "release", "raise",
                                                      "capture"}));
}

TEST_F(InputTranslatorTest, FirstMoveEntersDragWhileCapturedAndLeaveResets)
{
    // The very first move sends an extra line before the move itself. Once the button is down,
    // moves become drags. After capture is lost, moves are plain again, a leave sends its own line
    // at 0,0, and the next move repeats the first-move pair.
    input.mouseMove({5, 6, 0});
    input.mouseMove({7, 6, 0});
    input.mouseButton({7, 6, 0}, MouseButton::kLeft, true, 1);
    input.mouseMove({9, 6, 0});
    // Losing capture sends two events the fake does not decode, which is why only their codes
    // appear.
    input.captureLost(true);
    input.mouseMove({10, 6, 0});
    input.mouseLeave(0);
    input.mouseMove({1, 1, 0});
    EXPECT_EQ(host.events, (Events{"1004 5,6", "1002 5,6", "1002 7,6", "1000 7,6 b1 k1", "1001 9,6", "1000007",
                                   "1000009", "1002 10,6", "1005 0,0", "1004 1,1", "1002 1,1"}));
}

TEST_F(InputTranslatorTest, PositionsAreDividedByTheScaleAndRounded)
{
    host.scale = 1.25f;
    // Traced: 251 / 1.25 = 200.8 rounds to 201, and 99 / 1.25 = 79.2 rounds to 79.
    input.mouseMove({251, 99, 0});
    EXPECT_EQ(host.events.back(), "1002 201,79");
}

TEST_F(InputTranslatorTest, WheelNotchTowardsTheUserWithShiftIsHorizontal)
{
    // One notch away gives a delta of +120 on the vertical axis. The notch towards the user with
    // Shift held gives -120, horizontal, and the record carries the Shift mask.
    input.mouseWheel({30, 40, 0}, 1);
    input.mouseWheel({30, 40, Modifier::kShift}, -1);
    EXPECT_EQ(host.events, (Events{"1003 30,40 d120 v1 0", "1003 30,40 d-120 v0 10000000"}));
}

TEST_F(InputTranslatorTest, RelativeMotionOnlyWhileRawMotionIsOnAndScaledBySpeed)
{
    // Without raw motion the call is refused and nothing is sent.
    EXPECT_FALSE(input.relativeMotion(3, 4, 0));
    input.mouseMove({50, 60, 0});
    // Turning raw motion on takes the capture and turning it off releases it, which gives the two
    // actions checked at the end.
    input.setRawMotion(true);
    EXPECT_TRUE(input.mouseCaptured());
    input.relativeMotion(3, -4, 0);
    const double factor = InputTranslator::motionFactor(10);
    EXPECT_NEAR(factor, 1.0611, 0.0001); // 10^1.747 * 0.019
    // The record carries the last absolute position along with the scaled deltas.
    EXPECT_EQ(host.motion.x, 50);
    EXPECT_DOUBLE_EQ(host.motion.dx, 3 * factor);
    EXPECT_DOUBLE_EQ(host.motion.dy, -4 * factor);
    input.setRawMotion(false);
    EXPECT_FALSE(input.mouseCaptured());
    EXPECT_EQ(host.actions, (std::vector<std::string>{"capture", "release"}));
}

} // namespace
} // namespace VQ::UIA

namespace VQ::UIA {
namespace {

// A 1024 x 768 screen whose cursor the translator may move.
class WarpHost final : public InputHost {
public:
    // Only the x of moves and drags is kept, since the test follows the horizontal path alone;
    // every event counts as handled.
    bool sendInputEvent(int code, void* data, bool) override
    {
        if (code == EventCode::kMouseDrag || code == EventCode::kMouseMove)
            reported.push_back(static_cast<tPositionRecord*>(data)->x);
        return true;
    }
    void setMouseCapture(bool) override {}
    void raiseWindow() override {}
    float inputScale() const override { return 1.0f; }
    std::uint32_t layoutCharacter(int) const override { return 0; }
    bool cursorHidden() const override { return hidden; }
    tPoint cursorOnScreen() const override { return cursor; }
    tRect virtualScreen() const override { return {0, 0, 1024, 768}; }
    tPoint primaryScreenCentre() const override { return {512, 384}; }
    // Moving the cursor is recorded but sends no event; the next moveTo reports where the platform
    // put it.
    void warpCursor(tPoint screen) override
    {
        cursor = screen;
        ++warps;
    }

    // The cursor starts hidden, so drags may warp it.
    bool hidden = true;
    tPoint cursor;
    int warps = 0;
    std::vector<std::int32_t> reported;
};

// The window's client area starts at screen (100, 100); a move reports the
// cursor where it is after the platform moved it.
void moveTo(InputTranslator& input, WarpHost& host, int screenX)
{
    // The host cursor is set first so the translator sees the screen position that matches the
    // reported client position.
    host.cursor = {screenX, 300};
    input.mouseMove({static_cast<double>(screenX - 100), 200, 0});
}

TEST(CursorWarp, DragWithAHiddenCursorKeepsCountingBeyondTheScreenEdge)
{
    WarpHost host;
    KeyTables tables;
    InputTranslator input(host, tables);
    // The press starts a drag at client x 400.
    input.mouseButton({400, 200, 0}, MouseButton::kLeft, true, 1);
    moveTo(input, host, 900);
    // Screen 1022 is client 922 and is reported as such. The cursor is then warped to the centre
    // of the primary screen, 512.
    moveTo(input, host, 1022); // at the edge: jumps to the centre
    EXPECT_EQ(host.warps, 1);
    // The move caused by the jump reports client 412 but is absorbed, so 922 is reported again.
    moveTo(input, host, 512); // the platform reports the jump itself
    // Counting resumes from the jump: 922 + (900 - 512) = 1310, beyond the 1024-wide screen.
    moveTo(input, host, 900);
    EXPECT_EQ(host.reported, (std::vector<std::int32_t>{800, 922, 922, 1310}));

    // A release ends it; a visible cursor never jumps.
    input.mouseButton({800, 200, 0}, MouseButton::kLeft, false, 1);
    host.hidden = false;
    input.mouseButton({400, 200, 0}, MouseButton::kLeft, true, 1);
    // Screen 1023 is client 923; with the cursor visible no warp happens and the plain position is
    // reported.
    moveTo(input, host, 1023);
    EXPECT_EQ(host.warps, 1);
    EXPECT_EQ(host.reported.back(), 923);
}

} // namespace
} // namespace VQ::UIA
