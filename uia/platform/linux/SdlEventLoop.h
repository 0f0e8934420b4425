#pragma once
#include <SDL.h>

namespace VQ::UIA::DETAIL {

// The SDL event type that only wakes the loop (posted work, timer changes,
// the quit message). False when SDL has no user event left.
bool registerWakeEvent();
// Wakes the loop from any thread, its own included. Before a window is
// destroyed this clears SDL's note of the window to send wake-ups to, which
// SDL may otherwise keep after a wait and use once the window is gone.
void pushWakeEvent();

} // namespace VQ::UIA::DETAIL
