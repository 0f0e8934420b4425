#pragma once
// The payload of events 1300, 1301 and 1303.
#include "VQ/UIA/DragDrop/DataObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VQ::UIA {

class EventTarget;

struct tDragRecord {
    std::int32_t x = 0; // logical client coordinates of the target window
    std::int32_t y = 0;
    std::uint32_t modifiers = 0;
    std::shared_ptr<DataObject> data;
    std::int32_t effect = 0; // written by the accepting target
    std::int32_t allowedEffects = 0;
    // Handlers that take the drag name themselves here...
    EventTarget* target = nullptr;
    // ...or name those that want to hear about it.
    std::vector<EventTarget*> candidates;
};

} // namespace VQ::UIA
