#pragma once
// What every widget probe window shares: the module that brings up the
// platform base, the framework and the widget library around the probe's
// application, and the entry point. A probe defines its application and
// calls runWidgetProbe from main.
#include "VQ/GP/Init.h"
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/App/AppModule.h"
#include "VQ/UIA/App/Framework.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowCreateParams.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Widget/WindowingPane.h"

#include <cstdio>
#include <memory>

// Included once per probe program. Under LeakSanitizer: the D-Bus connection SDL opens keeps a buffer to the
// end of the process, which is not ours to free.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace VQ::VWL::Probe {

template <typename TApplication>
class WidgetProbeModule final : public UIA::AppModule {
public:
    WidgetProbeModule(const char* name, bool reportShutdown) : m_name(name), m_reportShutdown(reportShutdown) {}

    bool init() override
    {
        m_platformBase = GP::Init_GP(m_name);
        if (!UIA::initFramework()) {
            std::printf("framework-failed\n");
            return false;
        }
        initWidgetLibrary();
        return setApplication(std::make_unique<TApplication>());
    }

    void shutdown(bool) override
    {
        releaseApplication();
        exitWidgetLibrary();
        UIA::exitFramework();
        if (m_platformBase)
            GP::Exit_GP();
        if (m_reportShutdown)
            std::printf("shutdown\n");
    }

private:
    const char* m_name;
    bool m_reportShutdown;
    bool m_platformBase = false;
};

// Creates and shows the probe's window; prints "ready" once it shows, or
// "create-failed".
inline bool showProbeWindow(WindowingPane& pane, const UIA::WindowCreateParams& params)
{
    if (!pane.create(params)) {
        std::printf("create-failed\n");
        return false;
    }
    pane.window()->show(true);
    std::printf("ready\n");
    return true;
}

// The module must exist before the framework's main runs: it becomes the
// process's module when constructed.
template <typename TApplication>
int runWidgetProbe(int argc, char** argv, const char* name, bool reportShutdown)
{
    static WidgetProbeModule<TApplication> module(name, reportShutdown);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    registerEmbeddedResources();
    return UIA::frameworkMain(argc, argv);
}

} // namespace VQ::VWL::Probe
