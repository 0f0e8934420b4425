/*
 * Builds a modifier bit mask from a keyboard state.
 */
#include "VQ/UIA/Input/Modifiers.h"

namespace VQ::UIA::Modifier {

std::uint32_t mask(const tKeyboardState& state)
{
    std::uint32_t bits = 0;
    if (state.shift)
        bits |= kShift;
    if (state.control)
        bits |= kControl;
    if (state.alt)
        bits |= kAlt;
    if (state.capsLockOn)
        bits |= kCapsLock;
    // Super is added only with another modifier, Caps Lock included, so Super alone gives 0.
    if (state.super && bits != 0)
        bits |= kSuper;
    return bits;
}

} // namespace VQ::UIA::Modifier
