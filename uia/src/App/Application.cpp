/*
 * Application behaviour shared by all platforms: a timer manager driven from the event loop, drag
 * and drop through the windowing delegate, and handling of the quit command. Quitting asks
 * handlers through kMayQuit, destroys the main window and sets m_quitRequested; quit instead posts
 * the command to the message queue when a native main window exists. init and shutdown gather and
 * drop the monitor list.
 */
#include "VQ/UIA/App/Application.h"

#include "VQ/UIA/App/AppModule.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/EventTimerManagerLoopBridge.h"
#include "VQ/UIA/App/MessageQueue.h"
#include "VQ/UIA/App/SingleInstanceGuard.h"
#include "VQ/UIA/DragDrop/WindowingDragDropDelegate.h"
#include "VQ/UIA/Window/Monitors.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowImpl.h"
#include "src/App/PlatformLayer.h"

namespace VQ::UIA {

Application::Application() : m_timers(std::make_unique<EventTimerManagerLoopBridge>())
{
    // The bridge is created before the manager it serves, so it is given its manager only once
    // both exist.
    static_cast<EventTimerManagerLoopBridge*>(m_timers.bridge())->setManager(&m_timers);
    installDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
}

Application::~Application()
{
    // The guard's listener posts to this application: it stops first.
    releaseSingleInstanceGuard();
}

Application* Application::instance()
{
    AppModule* module = AppModule::instance();
    return module ? dynamic_cast<Application*>(module->application()) : nullptr;
}

bool Application::handleEvent(int code, void* data)
{
    // Only a command event carrying kQuit is handled; every other event is left for others.
    if (code == EventCode::kCommand && data && *static_cast<std::int32_t*>(data) == CommandId::kQuit) {
        answerQuitCommand();
        return true;
    }
    return false;
}

bool Application::answerQuitCommand()
{
    bool mayQuit = true;
    // Handlers can veto by setting mayQuit to false, in which case nothing is destroyed.
    sendEvent(EventCode::kMayQuit, &mayQuit);
    if (!mayQuit)
        return false;
    if (StandaloneWindow* window = m_mainWindow) {
        // The member is cleared before destroy, so code run during the destruction no longer finds
        // the window as main window.
        m_mainWindow = nullptr;
        window->destroy();
    }
    m_quitRequested = true;
    return true;
}

void Application::quit()
{
    m_quitRequested = true;
    if (m_mainWindow && m_mainWindow->impl() && m_mainWindow->impl()->hasNativeWindow())
        messageQueue().post(tMessage{eMessageKind::Command, m_mainWindow->impl()->nativeId(), CommandId::kQuit});
}

int Application::run() { return DETAIL::runEventLoop(*this); }

bool Application::init()
{
    gatherMonitors();
    return true;
}

void Application::shutdown(bool /*initOk*/) { dropMonitors(); }

} // namespace VQ::UIA
