#pragma once
// The updater's application: one fixed-size window with the wizard, refusal
// of a second instance, the About, knowledge-base and home-page commands, and
// the question before quitting while an update runs.
#include "VQ/MQ4DUO/FirmwareUpdaterDescription.h"
#include "VQ/VWL/App/App.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace VQ::VWL {
class ScopedStyleErrorListener;
class WindowingPane;
}

namespace VQ::MQ4DUO {

class UpdateWizardMainWidget;

namespace Command {
inline constexpr std::int32_t kAbout = 30003;
inline constexpr std::int32_t kKnowledgeBase = 40000;
inline constexpr std::int32_t kHomePage = 40001;
} // namespace Command

inline constexpr const char* kKnowledgeBaseAddress = "https://www.example.com/mixora/q4-duo/knowledge-base";
inline constexpr const char* kHomePageAddress = "https://www.example.com/mixora/";

inline constexpr const char* kQuitQuestion =
    "An update is currently in progress. Interrupting the update process may damage the device.\n"
    "Do you really want to quit ?";

class FirmwareUpdaterApp : public VWL::App {
public:
    // The description is not owned and must outlive the application.
    explicit FirmwareUpdaterApp(FirmwareUpdaterDescription* description);
    ~FirmwareUpdaterApp() override;

    bool handleEvent(int code, void* data) override;
    bool init() override;
    void shutdown(bool initOk) override;

    // Null before init has built them.
    UpdateWizardMainWidget* wizard() const { return m_wizard.get(); }
    VWL::WindowingPane* pane() const { return m_pane.get(); }

private:
    bool answerCommand(std::int32_t id, void* data);
    bool answerMayQuit(bool& answer, void* data);
    void selectStylesheet();
    // The wizard's operations; a device that is there but cannot be used is
    // told in a box over the window.
    void bindOperations();
    std::function<void()> paintedFirst(std::function<void()> work);
    bool openMainWindow();

    std::function<void()> m_aboutHandler;
    FirmwareUpdaterDescription* m_description;
    std::shared_ptr<UpdateWizardMainWidget> m_wizard;
    std::unique_ptr<VWL::WindowingPane> m_pane;
    std::unique_ptr<VWL::ScopedStyleErrorListener> m_styleErrors;
};

} // namespace VQ::MQ4DUO
