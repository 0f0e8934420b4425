// The updater's entry point: the product module and the framework's main.
// It takes no options; a first argument only travels to an instance that
// already runs.
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/MQ4DUO/Shell/MQ4DUOUpdaterAppModule.h"
#include "VQ/UIA/App/Framework.h"

namespace {

// Static, so that it becomes the process's module before main runs.
VQ::MQ4DUO::MQ4DUOUpdaterAppModule g_module;

} // namespace

int main(int argc, char** argv)
{
    registerEmbeddedResources();
    VQ::UIA::frameworkMain(argc, argv);
    return g_module.exitCode();
}
