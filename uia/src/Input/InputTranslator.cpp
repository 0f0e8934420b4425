/*
 * Turns platform keyboard, text and mouse input into event records for the host. Between calls it
 * keeps the last modifier set sent, whether the pointer is inside and captured, the last logical
 * position and an offset built up from cursor warps. Key presses report a modifier change before
 * the key, and releases report it after the key. A button press starts capture and a release ends
 * it. While captured with the cursor hidden, a move that reaches a screen edge warps the cursor to
 * the primary screen's centre and adds the jump to later positions. Relative motion is sent only
 * while raw motion is on.
 */
#include "VQ/UIA/Input/InputTranslator.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Input/Modifiers.h"

#include <cmath>

namespace VQ::UIA {

InputTranslator::InputTranslator(InputHost& host, KeyTables& tables) : m_host(host), m_tables(tables) {}

bool InputTranslator::isAltKey(int scanCode)
{
    return scanCode == ScanCode::kLeftAlt || scanCode == ScanCode::kRightAlt;
}

void InputTranslator::checkModifiers(std::uint32_t modifiers)
{
    // An event goes out only when the set changes, so repeated key events with the same modifiers
    // add nothing.
    if (modifiers == m_lastModifiers)
        return;
    m_lastModifiers = modifiers;
    tModifiersRecord record{modifiers, 0};
    m_host.sendInputEvent(EventCode::kModifiers, &record, true);
}

bool InputTranslator::keyDown(const tKeyInput& key)
{
    // Reported before the key so the receiver sees the new modifiers with the press; keyUp reports
    // them after the release instead.
    checkModifiers(key.modifiers);
    // Alt by itself only changes the modifiers.
    if (isAltKey(key.scanCode))
        return false;
    // The layout lookup goes to KeyTables as a callable, so the host is asked only when the table
    // has no code for the scan code.
    const auto lookup = [this](int scanCode) { return m_host.layoutCharacter(scanCode); };
    // The key code has the modifier bits ORed in. The last field is true for the first press and
    // false for auto-repeats.
    tKeyRecord record{
        m_tables.keyCode(key.scanCode, key.numLockOn, false, lookup) | static_cast<std::int32_t>(key.modifiers),
        m_tables.physicalKey(key.scanCode), !key.repeat};
    return m_host.sendInputEvent(EventCode::kKeyDown, &record, true);
}

bool InputTranslator::keyUp(const tKeyInput& key)
{
    bool handled = false;
    if (!isAltKey(key.scanCode)) {
        const auto lookup = [this](int scanCode) { return m_host.layoutCharacter(scanCode); };
        tKeyUpRecord record{
            m_tables.keyCode(key.scanCode, key.numLockOn, true, lookup) | static_cast<std::int32_t>(key.modifiers),
            m_tables.physicalKey(key.scanCode)};
        handled = m_host.sendInputEvent(EventCode::kKeyUp, &record, true);
    }
    checkModifiers(key.modifiers);
    return handled;
}

bool InputTranslator::text(const std::string& utf8)
{
    std::string printable;
    // Control characters below 32 and DEL are dropped. Bytes of 128 and above pass through, so
    // multibyte UTF-8 stays whole.
    for (unsigned char c : utf8)
        if (c >= 32 && c != 127)
            printable.push_back(static_cast<char>(c));
    if (printable.empty())
        return false;
    return m_host.sendInputEvent(EventCode::kText, &printable, true);
}

bool InputTranslator::deadKey(const std::string& utf8)
{
    std::string copy = utf8;
    return m_host.sendInputEvent(EventCode::kDeadKey, &copy, true);
}

std::int32_t InputTranslator::logical(double physical) const
{
    const float scale = m_host.inputScale();
    // Divides by the host's scale: 300 physical pixels at scale 1.5 become 200. A zero or negative
    // scale leaves the value unscaled. lround rounds halves away from zero.
    return static_cast<std::int32_t>(std::lround(scale > 0 ? physical / scale : physical));
}

void InputTranslator::warpAtScreenEdge()
{
    constexpr std::int32_t kEdge = 2;
    const tRect screen = m_host.virtualScreen();
    const tPoint cursor = m_host.cursorOnScreen();
    if (screen.empty())
        return;
    // The band is kEdge pixels wide on each side, with right and bottom exclusive. On a screen
    // from 0 to 1920, x <= 2 or x >= 1917 counts as the edge.
    const bool atEdge = cursor.x <= screen.left + kEdge || cursor.x >= screen.right - 1 - kEdge ||
                        cursor.y <= screen.top + kEdge || cursor.y >= screen.bottom - 1 - kEdge;
    if (!atEdge)
        return;
    const tPoint centre = m_host.primaryScreenCentre();
    m_host.warpCursor(centre);
    // The jump from the old cursor spot to the centre is added in logical units, so later
    // positions carry on as if the cursor had not moved.
    m_warpX += logical(cursor.x - centre.x);
    m_warpY += logical(cursor.y - centre.y);
}

bool InputTranslator::mouseMove(const tPointerInput& at)
{
    m_lastX = logical(at.x);
    m_lastY = logical(at.y);
    // The record uses the warp offset from before this call; a warp made below affects only the
    // next move.
    tPositionRecord record{m_lastX + m_warpX, m_lastY + m_warpY, at.modifiers};
    if (m_mouseCaptured && m_host.cursorHidden())
        warpAtScreenEdge();
    // The first move after a leave, or the first ever, sends an enter event at the same position
    // before the move.
    if (!m_mouseInside) {
        m_mouseInside = true;
        tPositionRecord enter = record;
        m_host.sendInputEvent(EventCode::kMouseEnter, &enter, false);
    }
    return m_host.sendInputEvent(m_mouseCaptured ? EventCode::kMouseDrag : EventCode::kMouseMove, &record, false);
}

bool InputTranslator::mouseButton(const tPointerInput& at, std::int32_t button, bool pressed, int clicks)
{
    m_lastX = logical(at.x);
    m_lastY = logical(at.y);
    std::int32_t kind = ButtonKind::kRelease;
    if (pressed) {
        // Even click counts are double clicks: 2 and 4 are, while 1 and 3 are plain presses.
        kind = clicks > 0 && clicks % 2 == 0 ? ButtonKind::kDoubleClick : ButtonKind::kPress;
        if (button == MouseButton::kRight && m_raiseOnRightClick)
            m_host.raiseWindow();
        // The offset is reset at each press and at the end of capture, so a new drag starts from
        // real cursor coordinates.
        m_warpX = m_warpY = 0;
        if (!m_mouseCaptured)
            m_host.setMouseCapture(true);
        m_mouseCaptured = true;
    } else if (m_mouseCaptured) {
        m_host.setMouseCapture(false);
        m_mouseCaptured = false;
        m_warpX = m_warpY = 0;
    }
    tButtonRecord record{m_lastX, m_lastY, at.modifiers, button, kind};
    return m_host.sendInputEvent(EventCode::kMouseButton, &record, false);
}

bool InputTranslator::mouseWheel(const tPointerInput& at, int notches)
{
    // Each notch counts as 120 units. The last field is 0 while Shift is held and 1 otherwise.
    tWheelRecord record{logical(at.x), logical(at.y), at.modifiers, notches * 120,
                        (at.modifiers & Modifier::kShift) ? 0 : 1};
    return m_host.sendInputEvent(EventCode::kMouseWheel, &record, false);
}

bool InputTranslator::mouseLeave(std::uint32_t modifiers)
{
    m_mouseInside = false;
    tPositionRecord record{0, 0, modifiers};
    return m_host.sendInputEvent(EventCode::kMouseLeave, &record, false);
}

void InputTranslator::captureLost(bool cancelMode)
{
    // The flag is cleared without calling setMouseCapture(false), and the warp offset stays until
    // the next press.
    m_mouseCaptured = false;
    m_host.sendInputEvent(EventCode::kCaptureLost, nullptr, false);
    if (cancelMode)
        m_host.sendInputEvent(EventCode::kFocusLost, nullptr, false);
}

double InputTranslator::motionFactor(int mouseSpeed)
{
    // Speed 10 gives 10^1.747 ≈ 55.8, times 0.019 ≈ 1.06. Speed 0 gives 0, which zeroes all
    // relative motion.
    return std::pow(static_cast<double>(mouseSpeed), 1.747) * 0.019;
}

bool InputTranslator::relativeMotion(double dx, double dy, std::uint32_t modifiers)
{
    if (!m_rawMotion)
        return false;
    const double factor = motionFactor(m_mouseSpeed);
    // Sends the last logical position from a move or button together with the scaled deltas.
    tMotionRecord record{m_lastX, m_lastY, modifiers, dx * factor, dy * factor};
    return m_host.sendInputEvent(EventCode::kMouseRelativeMotion, &record, false);
}

void InputTranslator::setRawMotion(bool on)
{
    if (on == m_rawMotion)
        return;
    m_rawMotion = on;
    // Turning raw motion on or off takes or releases capture directly, replacing whatever capture
    // state the buttons left.
    m_host.setMouseCapture(on);
    m_mouseCaptured = on;
}

} // namespace VQ::UIA
