#pragma once
// How another thread wakes the user-interface thread's event loop after it
// queued work or changed a timer. The platform's loop installs the waker.
#include <functional>

namespace VQ::UIA {

void setLoopWaker(std::function<void()> waker);
// Does nothing while no loop has installed a waker.
void wakeLoop();

} // namespace VQ::UIA
