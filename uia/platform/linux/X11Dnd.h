#pragma once
// XDND (version 5) vocabulary shared by our drop targets and drag source.
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace VQ::UIA::DETAIL {

class X11Connection;

namespace X11Dnd {

inline constexpr long kVersion = 5;

// Drop effects (copy 1, move 2, link 4) and XDND actions.
std::int32_t effectsOfAction(X11Connection& connection, Atom action);
Atom actionOfEffect(X11Connection& connection, std::int32_t effect, Atom preferred);
// What a source allows: its action, or with XdndActionAsk its action list.
std::int32_t allowedEffects(X11Connection& connection, Window source, Atom action);
// The drag key-state bits of a pointer modifier mask.
std::uint32_t keyStateOfMask(unsigned int mask);

// To `deliverTo` (a proxy, or the window itself), naming `window`.
void sendClientMessage(X11Connection& connection, Window deliverTo, Window window, Window about, Atom type, long l1,
                       long l2, long l3, long l4);

} // namespace X11Dnd
} // namespace VQ::UIA::DETAIL
