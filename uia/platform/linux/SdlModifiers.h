#pragma once
#include <SDL.h>

#include <cstdint>

namespace VQ::UIA::DETAIL {

// The framework's modifier mask from SDL's modifier state.
std::uint32_t modifierMask(Uint16 sdlModifiers);

} // namespace VQ::UIA::DETAIL
