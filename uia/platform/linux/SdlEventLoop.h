#pragma once
#include <SDL.h>

namespace VQ::UIA::DETAIL {

// The SDL event type that only wakes the loop (posted work, timer changes,
// the quit message). False when SDL has no user event left.
bool registerWakeEvent();

} // namespace VQ::UIA::DETAIL
