/*
 * Reports the SDL video driver in use, counting offscreen and dummy as headless; empty before
 * video starts.
 */
#include "VQ/UIA/App/VideoDriver.h"

#include <SDL.h>

#include <string_view>

namespace VQ::UIA {

std::string videoDriverName()
{
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

bool videoDriverHeadless()
{
    const std::string name = videoDriverName();
    return name == "offscreen" || name == "dummy";
}

} // namespace VQ::UIA
