#pragma once
#include <SDL.h>

namespace VQ::UIA::DETAIL {

// The loop sleeps in poll() on the display connection, its own wake-up
// descriptor and the device notifications, not in SDL's wait: SDL wakes its
// wait by sending an X event to a window over a second connection, which the
// server may see after that window is destroyed on the first one.
bool initLoopWake();
void exitLoopWake();
// Any thread: ends the loop's current sleep.
void wakeLoopNow();
// The display connection's descriptor once a window knows it; -1 before.
void setDisplayFd(int fd);

} // namespace VQ::UIA::DETAIL
