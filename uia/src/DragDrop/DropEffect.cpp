#include "VQ/UIA/DragDrop/DropEffect.h"

#include "VQ/UIA/Input/Modifiers.h"

namespace VQ::UIA {

std::uint32_t modifiersFromKeyState(std::uint32_t keyState)
{
    std::uint32_t mask = 0;
    if (keyState & DragKeyState::kShift)
        mask |= Modifier::kShift;
    if (keyState & DragKeyState::kControl)
        mask |= Modifier::kControl;
    if (keyState & DragKeyState::kAlt)
        mask |= Modifier::kAlt;
    return mask;
}

} // namespace VQ::UIA
