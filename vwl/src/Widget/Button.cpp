/*
 * Turns the pane's pointer events, key presses and timer expiries into the button's signals. The
 * pane sends codes formed as a base event plus a mouse button. onEvent copies the payload's
 * modifiers and button into signal data and emits the matching signal. Entering starts a hover
 * countdown when hover ticks are set, and leaving cancels it. Releasing while the countdown runs
 * cancels it and emits timerExpired first. Enter can act as a click or a double click, depending
 * on the enter mode.
 */
#include "VQ/VWL/Widget/Button.h"

#include "VQ/VWL/Widget/Pane.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Input/InputRecords.h"
#include "VQ/UIA/Input/KeyCodes.h"
#include "VQ/UIA/Input/Modifiers.h"

namespace VQ::VWL {

namespace {

// A null payload leaves every field except the event code at its default. fromPosition below works
// the same way.
ButtonImpl::tSignalData fromButton(int code, const void* payload)
{
    ButtonImpl::tSignalData data;
    data.event = code;
    if (const auto* record = static_cast<const UIA::tButtonRecord*>(payload)) {
        data.modifiers = record->modifiers;
        data.button = record->button;
    }
    return data;
}

ButtonImpl::tSignalData fromPosition(int code, const void* payload)
{
    ButtonImpl::tSignalData data;
    data.event = code;
    if (const auto* record = static_cast<const UIA::tPositionRecord*>(payload))
        data.modifiers = record->modifiers;
    return data;
}

} // namespace

void Button::stopCountdown()
{
    // Acts only while a countdown runs. It clears the flag and requests a zero-tick timer.
    if (m_countdownRunning) {
        m_countdownRunning = false;
        requestTimer(0);
    }
}

void Button::onEvent(int code, void* payload)
{
    switch (code) {
    case Pane::kWidgetEntered: {
        const tSignalData data = fromPosition(code, payload);
        entered.emit(&data);
        // A hover countdown starts only when hover ticks are positive.
        if (m_hoverTicks > 0) {
            m_countdownRunning = true;
            requestTimer(m_hoverTicks);
        }
        break;
    }
    case Pane::kWidgetLeft: {
        const tSignalData data = fromPosition(code, payload);
        left.emit(&data);
        stopCountdown();
        break;
    }
    case Pane::kWidgetPressed + UIA::MouseButton::kLeft: {
        const tSignalData data = fromButton(code, payload);
        pressed.emit(&data);
        break;
    }
    case Pane::kWidgetReleased + UIA::MouseButton::kLeft: {
        const tSignalData data = fromButton(code, payload);
        // An early release ends the hover countdown and emits timerExpired before released.
        if (m_countdownRunning) {
            stopCountdown();
            timerExpired.emit(&data);
        }
        released.emit(&data);
        break;
    }
    case Pane::kWidgetClicked + UIA::MouseButton::kLeft: {
        const tSignalData data = fromButton(code, payload);
        clicked.emit(&data);
        break;
    }
    case Pane::kWidgetClicked + UIA::MouseButton::kRight: {
        const tSignalData data = fromButton(code, payload);
        rightClicked.emit(&data);
        break;
    }
    case Pane::kWidgetDoubleClicked + UIA::MouseButton::kLeft: {
        const tSignalData data = fromButton(code, payload);
        // The pane sends no click after the release of a double click, so this press emits either
        // doubleClicked or, when double clicks are off, a plain clicked.
        pressed.emit(&data);
        if (m_doubleClick)
            doubleClicked.emit(&data);
        else
            clicked.emit(&data);
        break;
    }
    default:
        break;
    }
}

bool Button::onKey(int code, void* payload)
{
    // Returning false lets the pane offer the key to the parent widget.
    if (code != UIA::EventCode::kKeyDown || !payload)
        return false;
    const auto* record = static_cast<const UIA::tKeyRecord*>(payload);
    // The key code carries modifier bits and a keypad flag. Masking out both lets modified Enter
    // and keypad Enter match.
    const std::int32_t key =
        record->code & ~std::int32_t(UIA::Modifier::kAll) & ~UIA::KeyCode::kKeypad;
    if (key != UIA::KeyCode::kEnter || m_enterMode == EnterNone)
        return false;
    tSignalData data;
    data.event = code;
    data.modifiers = std::uint32_t(record->code) & UIA::Modifier::kAll;
    if (m_enterMode == EnterClicks)
        clicked.emit(&data);
    else if (m_enterMode == EnterDoubleClicks)
        doubleClicked.emit(&data);
    else
        return false;
    return true;
}

void Button::onTimer()
{
    // Each expiry emits both timerExpired and timerRepeated. It re-arms with the hover ticks while
    // the countdown is still running and the button is on a pane.
    tSignalData data;
    data.event = 0;
    timerExpired.emit(&data);
    timerRepeated.emit(&data);
    if (m_countdownRunning && m_hoverTicks > 0 && pane())
        requestTimer(m_hoverTicks);
}

} // namespace VQ::VWL
