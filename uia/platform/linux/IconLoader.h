#pragma once
// The window icon from the embedded resources (type ICON: a picture the
// framework decodes, normally a PNG).
#include <SDL.h>

#include <memory>

namespace VQ::UIA::DETAIL {

using tSurface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Null when the resource is missing or not a picture.
tSurface loadIcon(int resourceId);

} // namespace VQ::UIA::DETAIL
