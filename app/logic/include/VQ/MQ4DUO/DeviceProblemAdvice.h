#pragma once
// What the user is told about a device that is there but cannot be used, and
// what to do about it: the command-line updater and the window say the same.
#include "VQ/MQ4DUO/DeviceProblem.h"

#include <string>

namespace VQ::MQ4DUO {

struct tProblemAdvice {
    std::string what;            // starts in lower case, no full stop
    std::string fix;             // the same; empty when the user can do nothing
    bool waitsInDfuMode = false; // the device was left in DFU mode and waits there
};

tProblemAdvice adviseOn(const tDeviceProblem& problem);

} // namespace VQ::MQ4DUO
