// The updater's entry point. Until the window exists it runs the update
// without one: on a connected device if there is one, otherwise as a
// demonstration on the virtual device, so that the whole job can be watched.
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/MQ4DUO/FirmwareImage.h"
#include "VQ/MQ4DUO/CLI/HeadlessOptions.h"
#include "VQ/MQ4DUO/CLI/RunHeadless.h"
#include "VQ/MQ4DUO/CLI/StopSignals.h"
#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"
#include "VQ/MQ4DUO/RevisionRules.h"

#include <cstdio>
#include <iostream>

#ifndef MQ4DUO_VERSION
#define MQ4DUO_VERSION "unknown"
#endif

int main()
{
    using namespace VQ::MQ4DUO;
    registerEmbeddedResources();
    std::printf("Mixora Q4 Duo firmware updater %s\n", MQ4DUO_VERSION);
    std::printf("embedded firmware image: %zu bytes, revision %s\n", firmwareImageSize,
                newestRevisionText().c_str());
    std::fflush(stdout);

    CLI::installStopSignals();
    CLI::tHeadlessOptions options;
    {
        MQ4DUOUpdaterUpgradeLogic logic;
        if (logic.findDevice()) {
            std::cout << "a Mixora Q4 Duo is connected: updating it\n";
            return CLI::runHeadlessUpdate(logic, nullptr, options, std::cout);
        }
    }
    std::cout << "no Mixora Q4 Duo is connected: showing the update on the virtual device instead\n";
    options.virtualDevice = true;
    return CLI::runHeadless(options, std::cout);
}
