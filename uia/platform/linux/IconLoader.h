#pragma once
// The window icon from the embedded resources (type ICON, a PNG).
#include <SDL.h>

#include <memory>

namespace VQ::UIA::DETAIL {

using tSurface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Null when the resource is missing or not a PNG.
tSurface loadIcon(int resourceId);

} // namespace VQ::UIA::DETAIL
