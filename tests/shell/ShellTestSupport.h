#pragma once
// What the shell's tests share: the framework on SDL's dummy driver and an
// instance name of the test's own (so that a running updater does not count
// as a second instance).
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/MQ4DUO/Shell/MQ4DUOUpdaterAppModule.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace VQ::MQ4DUO::Testing {

// The stylesheet, pictures and fonts the program carries are registered once.
inline MQ4DUOUpdaterAppModule::tVariant dummyDisplayVariant()
{
    static const bool registered = (::registerEmbeddedResources(), true);
    (void)registered;
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    MQ4DUOUpdaterAppModule::tVariant variant;
    variant.instanceId = "MQ4DUOUpdaterShellTest-" + std::to_string(::getpid());
    variant.requireVisibleDisplay = false;
    return variant;
}

} // namespace VQ::MQ4DUO::Testing
