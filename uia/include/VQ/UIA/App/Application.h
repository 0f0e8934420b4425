#pragma once
// The application object: the event loop, the quit flow, posted work,
// delayed calls and the timer service of the user-interface thread.
#include "VQ/UIA/App/EventTarget.h"
#include "VQ/UIA/App/EventTimerManager.h"
#include "VQ/UIA/App/IApplication.h"
#include "VQ/UIA/App/InternalWindow.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace VQ::UIA {

class StandaloneWindow;
class WindowBase;

class Application : public EventTarget, public IApplication {
public:
    Application();
    ~Application() override;

    // The module's application, or null without a module or an application.
    static Application* instance();

    // EventTarget
    bool sendEvent(int code, void* data) override { return forwardEvent(code, data, nullptr); }
    // Answers the quit command (1200 with 30002); nothing else.
    bool handleEvent(int code, void* data) override;

    virtual std::string hostDescription() const { return "Standalone"; }
    virtual bool isHosted() const { return false; }
    virtual std::string hostName() const { return {}; }
    virtual std::function<void()> hostCallback() const { return {}; }
    // What sendEvent goes through; windows pass themselves as the sender.
    virtual bool forwardEvent(int code, void* data, WindowBase* /*sender*/) { return handleEvent(code, data); }
    virtual void onSystemSuspend() {}
    virtual void onSystemResume() {}

    // IApplication
    void attachModule(AppModule* module) override { m_module = module; }
    int run() override;
    // Gathers the monitor list.
    bool init() override;
    // Drops the monitor list.
    void shutdown(bool initOk) override;
    // Sets quitRequested and posts the quit command to the main window, which
    // asks event 10002 first. The loop ends after this dispatch even when the
    // question is answered no.
    void quit() override;
    void post(std::function<void()> work) override { m_internalWindow.post(std::move(work)); }
    void setTimerResolution(int ms) override { m_timers.setResolution(ms); }
    int timerResolution() const override { return m_timers.resolution(); }
    void callAfter(std::uint64_t& id, std::int64_t delayMicroseconds, std::function<void()> call) override
    {
        m_internalWindow.callAfter(id, delayMicroseconds, std::move(call));
    }
    void cancelCall(std::uint64_t id) override { m_internalWindow.cancelCall(id); }

    AppModule* module() const { return m_module; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    StandaloneWindow* mainWindow() const { return m_mainWindow; }
    void setMainWindow(StandaloneWindow* window) { m_mainWindow = window; }
    bool quitRequested() const { return m_quitRequested; }
    // A drag started here is running.
    bool dragging() const { return m_dragging; }
    void setDragging(bool on) { m_dragging = on; }
    EventTimerManager& timers() { return m_timers; }
    InternalWindow& internalWindow() { return m_internalWindow; }

protected:
    std::string m_name;

private:
    bool answerQuitCommand();

    InternalWindow m_internalWindow;
    AppModule* m_module = nullptr;
    StandaloneWindow* m_mainWindow = nullptr;
    bool m_quitRequested = false;
    bool m_dragging = false;
    EventTimerManager m_timers;
};

} // namespace VQ::UIA
