#pragma once
// Event targets that other threads can reach by a 32-bit id: a posted event
// (code, no payload) is delivered on the user-interface thread if the id is
// still registered then. The registry's lock is held while the target runs,
// so unregistering from another thread waits for a running delivery.
#include "VQ/UIA/App/EventTarget.h"

#include <cstdint>

namespace VQ::UIA {

void registerAsyncTarget(std::uint32_t id, EventTarget* target);
void unregisterAsyncTarget(std::uint32_t id);
void clearAsyncTargets();

// Any thread.
void postAsyncEvent(std::uint32_t id, int code);
// The loop: true when a registered target handled it.
bool deliverAsyncEvent(std::uint32_t id, int code);

} // namespace VQ::UIA
