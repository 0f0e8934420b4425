/*
 * Converts SDL's modifier bits into the framework's mask; either Shift, Ctrl, Alt or GUI key
 * counts, plus Caps Lock state.
 */
#include "SdlModifiers.h"

#include "VQ/UIA/Input/Modifiers.h"

namespace VQ::UIA::DETAIL {

std::uint32_t modifierMask(Uint16 sdlModifiers)
{
    Modifier::tKeyboardState state;
    state.shift = (sdlModifiers & KMOD_SHIFT) != 0;
    state.control = (sdlModifiers & KMOD_CTRL) != 0;
    state.alt = (sdlModifiers & KMOD_ALT) != 0;
    state.capsLockOn = (sdlModifiers & KMOD_CAPS) != 0;
    state.super = (sdlModifiers & KMOD_GUI) != 0;
    return Modifier::mask(state);
}

} // namespace VQ::UIA::DETAIL
