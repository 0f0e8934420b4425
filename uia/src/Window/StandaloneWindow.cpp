/*
 * A top-level window that registers itself as the application's main window when created and
 * clears that on destruction. It asks the application whether closing is allowed, and quits the
 * application when its native window is destroyed.
 */
#include "VQ/UIA/Window/StandaloneWindow.h"

#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Window/WindowImpl.h"

#include <optional>

namespace VQ::UIA {

StandaloneWindow::~StandaloneWindow()
{
    // Clears the main-window pointer only if it still points here.
    if (Application* application = Application::instance(); application && application->mainWindow() == this)
        application->setMainWindow(nullptr);
}

bool StandaloneWindow::create(const WindowCreateParams& params)
{
    const bool created = createWith(DETAIL::makeStandaloneWindowImpl(*this), params);
    if (created) {
        if (Application* application = Application::instance())
            application->setMainWindow(this);
    }
    return created;
}

bool StandaloneWindow::handleEvent(int code, void* data)
{
    // Holds a busy scope on the impl for the whole handler, when an impl exists.
    std::optional<DETAIL::WindowImpl::BusyScope> busy;
    if (impl())
        busy.emplace(*impl());
    Application* application = Application::instance();
    switch (code) {
    case EventCode::kWindowDestroyed:
        if (application) {
            if (application->mainWindow() == this)
                application->setMainWindow(nullptr);
            // Quit is called only if not already requested.
            if (!application->quitRequested())
                application->quit();
        }
        return false;
    case EventCode::kMayClose: {
        // Closing is allowed unless a kMayQuit handler sets the flag to false; the answer is
        // written back through data when data is given.
        bool mayQuit = true;
        if (application)
            application->forwardEvent(EventCode::kMayQuit, &mayQuit, this);
        if (data)
            *static_cast<bool*>(data) = mayQuit;
        return true;
    }
    default:
        // Drag events go to the application together with this window.
        if (code >= EventCode::kDragFirst && code <= EventCode::kDragLast)
            return application && application->forwardEvent(code, data, this);
        return false;
    }
}

} // namespace VQ::UIA
