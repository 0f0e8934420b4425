/*
 * Translates between the framework's drop-effect bits and XDND action atoms, reads what a drag
 * source allows, maps X pointer masks to drag key-state bits, and builds the protocol's format-32
 * client messages.
 */
#include "X11Dnd.h"

#include "X11Connection.h"
#include "X11Selection.h"

#include "VQ/UIA/DragDrop/DropEffect.h"

#include <optional>

namespace VQ::UIA::DETAIL::X11Dnd {

// Unknown actions, including XdndActionAsk and None, map to no effect.
std::int32_t effectsOfAction(X11Connection& connection, Atom action)
{
    if (action == connection.atom("XdndActionCopy"))
        return DropEffect::kCopy;
    if (action == connection.atom("XdndActionMove"))
        return DropEffect::kMove;
    if (action == connection.atom("XdndActionLink"))
        return DropEffect::kLink;
    return DropEffect::kNone;
}

// The preferred action wins when its effect is in the set; otherwise the order is copy, then move,
// then link. Example: effect 6 (move and link) with copy preferred gives XdndActionMove.
Atom actionOfEffect(X11Connection& connection, std::int32_t effect, Atom preferred)
{
    if (effect & effectsOfAction(connection, preferred))
        return preferred;
    if (effect & DropEffect::kCopy)
        return connection.atom("XdndActionCopy");
    if (effect & DropEffect::kMove)
        return connection.atom("XdndActionMove");
    if (effect & DropEffect::kLink)
        return connection.atom("XdndActionLink");
    return None;
}

std::int32_t allowedEffects(X11Connection& connection, Window source, Atom action)
{
    // Any action other than ask stands for itself; only ask consults the source's XdndActionList.
    if (action != connection.atom("XdndActionAsk"))
        return effectsOfAction(connection, action);
    std::int32_t effects = 0;
    std::optional<tSelectionValue> list;
    // The source window may have vanished, and checked() absorbs the resulting error rather than
    // letting it end the process.
    connection.checked([&] {
        list = X11Selection::takeProperty(connection, source, connection.atom("XdndActionList"), false);
    });
    if (list)
        for (unsigned long item : list->items)
            effects |= effectsOfAction(connection, static_cast<Atom>(item));
    // An ask with no recognisable actions falls back to copy.
    return effects ? effects : DropEffect::kCopy;
}

std::uint32_t keyStateOfMask(unsigned int mask)
{
    std::uint32_t state = 0;
    if (mask & Button1Mask)
        state |= DragKeyState::kLeftButton;
    if (mask & Button3Mask)
        state |= DragKeyState::kRightButton;
    if (mask & Button2Mask)
        state |= DragKeyState::kMiddleButton;
    if (mask & ShiftMask)
        state |= DragKeyState::kShift;
    if (mask & ControlMask)
        state |= DragKeyState::kControl;
    if (mask & Mod1Mask)
        state |= DragKeyState::kAlt;
    return state;
}

void sendClientMessage(X11Connection& connection, Window deliverTo, Window window, Window about, Atom type, long l1,
                       long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    // data.l[0] carries the window the message is about; l[1] to l[4] carry the caller's values.
    event.xclient.data.l[0] = static_cast<long>(about);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With an empty event mask and no propagation, the server delivers the message to the client
    // that created deliverTo.
    XSendEvent(connection.display(), deliverTo, False, NoEventMask, &event);
    XFlush(connection.display());
}

} // namespace VQ::UIA::DETAIL::X11Dnd
