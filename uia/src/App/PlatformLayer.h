#pragma once
// What the platform directory supplies to the platform-independent code.
#include "VQ/UIA/Window/Monitors.h"

#include <cstdint>
#include <vector>

namespace VQ::UIA {
class Application;
}

namespace VQ::UIA::DETAIL {

// The video layer, the message-box backend and the cursors; undone by
// platformExit.
bool platformInit();
void platformExit();

std::vector<tMonitor> enumerateMonitors();
// The character a key types on the current layout with no modifier, 0 when none.
std::uint32_t layoutCharacter(int scanCode);

int runEventLoop(Application& application);

} // namespace VQ::UIA::DETAIL
