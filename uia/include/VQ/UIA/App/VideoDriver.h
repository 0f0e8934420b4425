#pragma once
// Which video driver the framework runs on. Without a display the platform
// layer may pick a driver that draws into memory only; a program with a
// window has to tell its user instead of running unseen.
#include <string>

namespace VQ::UIA {

// The driver's name ("x11", "wayland", ...); empty before initFramework.
std::string videoDriverName();
// True for the drivers nobody can see ("offscreen", "dummy").
bool videoDriverHeadless();

} // namespace VQ::UIA
