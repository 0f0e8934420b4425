// The updater's entry point. Until the window exists it reports what it
// carries: its version and the embedded firmware image.
#include "EmbeddedResources.h"
#include "FirmwareImage.h"
#include "logic/RevisionRules.h"

#include <cstdio>

#ifndef MQ4DUO_VERSION
#define MQ4DUO_VERSION "unknown"
#endif

int main()
{
    registerEmbeddedResources();
    std::printf("Mixora Q4 Duo firmware updater %s\n", MQ4DUO_VERSION);
    std::printf("embedded firmware image: %zu bytes, revision %s\n",
                VQ::MQ4DUO::firmwareImageSize, VQ::MQ4DUO::newestRevisionText().c_str());
    return 0;
}
