#pragma once
// Start-up and shutdown of the platform base. Init_GP runs first of all on
// the main thread, which becomes the thread that receives device
// notifications; Exit_GP runs last.
#include <string>
#include <thread>

namespace VQ::GP {

// False, with everything undone, when the device notifications cannot be set
// up. A second call while initialised is a fatal error.
bool Init_GP(const char* appName);
void Exit_GP();
bool initialisedGP();

// "Velmora" before start-up; afterwards the name given to Init_GP, cut to at
// most 255 bytes at a character boundary. Used as the default message-box caption.
std::string applicationName();

std::thread::id mainThreadId();
bool isMainThread();

} // namespace VQ::GP
