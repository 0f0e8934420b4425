// The updater's entry point. Until the window exists it runs the update
// without one: on a connected device if there is one, otherwise as a
// demonstration on the virtual device, so that the whole job can be watched.
#include "EmbeddedResources.h"
#include "FirmwareImage.h"
#include "HeadlessOptions.h"
#include "RunHeadless.h"
#include "logic/MQ4DUOUpdaterUpgradeLogic.h"
#include "logic/RevisionRules.h"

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

    Headless::tHeadlessOptions options;
    {
        MQ4DUOUpdaterUpgradeLogic logic;
        if (logic.findDevice()) {
            std::cout << "a Mixora Q4 Duo is connected: updating it\n";
            return Headless::runHeadlessUpdate(logic, nullptr, options, std::cout);
        }
    }
    std::cout << "no Mixora Q4 Duo is connected: showing the update on the virtual device instead\n";
    options.virtualDevice = true;
    return Headless::runHeadless(options, std::cout);
}
