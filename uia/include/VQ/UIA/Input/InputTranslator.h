#pragma once
// Turns a window's keyboard and mouse input into the input events, with the
// per-window state the rules need (modifiers last reported, capture, leave
// tracking, the last position). The platform layer feeds it neutral input
// records and acts for it through InputHost.
#include "VQ/UIA/Input/InputRecords.h"
#include "VQ/UIA/Input/KeyTables.h"
#include "VQ/UIA/Geometry.h"

#include <cstdint>
#include <string>

namespace VQ::UIA {

class InputHost {
public:
    virtual ~InputHost() = default;
    // To the front window; unhandled and bubble: on to the application.
    virtual bool sendInputEvent(int code, void* data, bool bubble) = 0;
    virtual void setMouseCapture(bool on) = 0;
    virtual void raiseWindow() = 0;
    virtual float inputScale() const = 0;
    // The character a key types with no modifier on the current layout.
    virtual std::uint32_t layoutCharacter(int scanCode) const = 0;

    // For dragging past the screen edge with a hidden cursor (screen pixels).
    virtual bool cursorHidden() const { return false; }
    virtual tPoint cursorOnScreen() const { return {}; }
    virtual tRect virtualScreen() const { return {}; }
    virtual tPoint primaryScreenCentre() const { return {}; }
    virtual void warpCursor(tPoint /*screen*/) {}
};

struct tKeyInput {
    int scanCode = 0; // USB HID usage
    bool down = true;
    bool repeat = false;
    bool numLockOn = true;
    std::uint32_t modifiers = 0; // the mask as it is with this key's change
};

struct tPointerInput {
    double x = 0; // physical client position
    double y = 0;
    std::uint32_t modifiers = 0;
};

class InputTranslator {
public:
    explicit InputTranslator(InputHost& host, KeyTables& tables = keyTables());

    // True when the event was handled (the platform's own handling is then
    // skipped).
    bool keyDown(const tKeyInput& key);
    bool keyUp(const tKeyInput& key);
    // Only characters from 32 up become text events.
    bool text(const std::string& utf8);
    bool deadKey(const std::string& utf8);
    bool mouseMove(const tPointerInput& at);
    // button: MouseButton::k...; clicks: the platform's click count (an even
    // count is a double-click).
    bool mouseButton(const tPointerInput& at, std::int32_t button, bool pressed, int clicks);
    bool mouseWheel(const tPointerInput& at, int notches);
    bool mouseLeave(std::uint32_t modifiers);
    // Capture taken away (focus lost, a grab elsewhere); cancelMode also
    // reports the focus as lost.
    void captureLost(bool cancelMode);
    // Relative motion while raw motion is on, scaled by the mouse-speed factor.
    bool relativeMotion(double dx, double dy, std::uint32_t modifiers);

    void setRawMotion(bool on);
    bool rawMotion() const { return m_rawMotion; }
    // speed^1.747 * 0.019 for the mouse-speed setting (1 to 20).
    static double motionFactor(int mouseSpeed);

    bool mouseCaptured() const { return m_mouseCaptured; }
    bool mouseInside() const { return m_mouseInside; }
    std::uint32_t lastModifiers() const { return m_lastModifiers; }
    void setRaiseOnRightClick(bool on) { m_raiseOnRightClick = on; }
    static bool isAltKey(int scanCode);

private:
    void checkModifiers(std::uint32_t modifiers);
    // While captured with a hidden cursor: a cursor at the edge of the
    // screen jumps to the centre and the jump is added to the reported
    // positions, so that a drag goes on beyond the edge.
    void warpAtScreenEdge();
    std::int32_t logical(double physical) const;

    InputHost& m_host;
    KeyTables& m_tables;
    std::uint32_t m_lastModifiers = 0;
    bool m_mouseCaptured = false;
    bool m_mouseInside = false;
    bool m_rawMotion = false;
    bool m_raiseOnRightClick = true;
    std::int32_t m_lastX = 0;
    std::int32_t m_lastY = 0;
    std::int32_t m_warpX = 0;
    std::int32_t m_warpY = 0;
    int m_mouseSpeed = 10;
};

} // namespace VQ::UIA
