/*
 * Builds the updater's single window. On init it checks that no other instance runs, picks a
 * stylesheet, creates the wizard and hands it the description's operations. Failed search and
 * switch operations are wrapped so that their device problems appear in a box over the already
 * painted window. Afterwards it answers the About, knowledge-base and home-page commands. It also
 * asks before a quit while an update runs and stops the update thread if the user agrees. Shutdown
 * releases the pane before the wizard it holds.
 */
#include "VQ/MQ4DUO/Shell/FirmwareUpdaterApp.h"

#include "VQ/MQ4DUO/Shell/DeviceProblemNotice.h"
#include "VQ/MQ4DUO/UI/UpdateWizardMainWidget.h"

#include "VQ/GP/MessageBox.h"
#include "VQ/GP/OpenDocument.h"
#include "VQ/GP/Report.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/SingleInstanceGuard.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowCreateParams.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleErrorListeners.h"
#include "VQ/VWL/Widget/WindowingPane.h"

#include <cstdio>

namespace VQ::MQ4DUO {

namespace {

constexpr const char* kStylesheet = "FirmwareUpdaterStyles.txt";
constexpr const char* kRootId = "FirmwareUpdaterMainWidget";
constexpr int kWindowIcon = 1;
// Client area of 627 by 335; kFixedSize in openMainWindow keeps it at that size.
constexpr UIA::tRect kClientRect{0, 0, 627, 335};

} // namespace

FirmwareUpdaterApp::FirmwareUpdaterApp(FirmwareUpdaterDescription* description) : m_description(description) {}

FirmwareUpdaterApp::~FirmwareUpdaterApp() = default;

bool FirmwareUpdaterApp::init()
{
    // The name is set before App::init, which runs with it.
    m_name = m_description->title;
    if (!App::init())
        return false;
    // A true result means another instance holds the id, so this one gives up before any window
    // exists.
    if (UIA::guardSingleInstance(m_description->instanceId, 0)) {
        GP::report(2, "%s is already running\n", m_description->windowTitle.c_str());
        return false;
    }
    selectStylesheet();
    // The wizard must exist before bindOperations, which calls setOperations on it. That call
    // already searches once, before the window opens, which is why problem boxes are posted.
    m_wizard = UpdateWizardMainWidget::create(*m_description);
    // Holds its own reference to the wizard; shutdown clears it so the wizard can be released.
    m_aboutHandler = [wizard = m_wizard] { wizard->showAbout(); };
    bindOperations();
    return openMainWindow();
}

// A modal box stops the window's painting: the window is painted before it,
// so that the box is not shown over an empty window.
std::function<void()> FirmwareUpdaterApp::paintedFirst(std::function<void()> work)
{
    // Captures this, so the returned callable must not run after the application is gone.
    return [this, work = std::move(work)] {
        // Without a main window the work runs without painting first.
        if (UIA::StandaloneWindow* window = mainWindow()) {
            window->invalidate();
            window->updateNow();
        }
        work();
    };
}

void FirmwareUpdaterApp::bindOperations()
{
    // Copies, so wrapping them leaves the description's own callables unchanged.
    auto findDevice = m_description->findDevice;
    auto enterUpdateMode = m_description->enterUpdateMode;
    auto reenterUpdateMode = m_description->reenterUpdateMode;
    // Without lastProblem the operations go to the wizard unwrapped and no box is ever shown.
    if (m_description->lastProblem) {
        using eOperation = DeviceProblemNotice::eOperation;
        // The notice is local, but its state lives on in the three callables that watch returns.
        const DeviceProblemNotice notice(
            m_description->lastProblem, [this](std::function<void()> work) { post(paintedFirst(std::move(work))); },
            m_description->title);
        findDevice = notice.watch(std::move(findDevice), eOperation::search);
        enterUpdateMode = notice.watch(std::move(enterUpdateMode), eOperation::switchToUpdateMode);
        reenterUpdateMode = notice.watch(std::move(reenterUpdateMode), eOperation::switchToUpdateMode);
    }
    m_wizard->setOperations(std::move(findDevice), std::move(enterUpdateMode), std::move(reenterUpdateMode),
                            m_description->startUpdate, m_description->readDeviceInfo);
}

void FirmwareUpdaterApp::selectStylesheet()
{
    // Nobody else listens: a broken skin is told on standard error.
    auto errors = std::make_shared<int>(0);
    // The counter is shared with the listener so the selection below can see whether loading
    // reported errors.
    m_styleErrors = std::make_unique<VWL::ScopedStyleErrorListener>([errors](const std::string& text) {
        ++*errors;
        std::fprintf(stderr, "%s\n", text.c_str());
    });
    // Without a manager no stylesheet is selected, but the listener stays installed.
    auto* manager = VWL::ManagerContainer::instance();
    if (!manager)
        return;
    // Errors reported while loading raise the counter even when loaded is true.
    const bool loaded = manager->selectStylesheet(kStylesheet);
    // Under the library's default stylesheet, or the rules a broken one left,
    // the window would show nothing usable: the program's own copy instead.
    if ((!loaded || *errors > 0) && manager->sourceMode() == VWL::ManagerContainer::SourceSkin &&
        manager->selectProgramStylesheet(kStylesheet))
        std::fprintf(stderr, "%s: the skin's stylesheet is not usable; the program's own is used\n",
                     m_description->title.c_str());
}

bool FirmwareUpdaterApp::openMainWindow()
{
    // The pane owns its window; it goes with the application, after the
    // window has been destroyed by the quit or by the framework's exit.
    m_pane = std::make_unique<VWL::WindowingPane>();
    m_pane->setRoot(m_wizard, kRootId);
    UIA::WindowCreateParams params;
    params.flags = UIA::CreateFlag::kSize | UIA::CreateFlag::kClientSize | UIA::CreateFlag::kTitle;
    params.options = UIA::CreateOption::kFixedSize;
    params.rect = kClientRect;
    params.title = m_description->windowTitle;
    // A failed create makes init fail, and the framework then shuts the application down.
    if (!m_pane->create(params)) {
        GP::report(2, "the main window could not be created\n");
        return false;
    }
    m_pane->window()->setIcon(kWindowIcon);
    m_pane->window()->show(true);
    return true;
}

void FirmwareUpdaterApp::shutdown(bool initOk)
{
    // The window first: its pane holds the wizard as its root.
    m_pane.reset();
    // Drops the handler's reference to the wizard before the wizard itself is released.
    m_aboutHandler = nullptr;
    m_wizard.reset();
    m_styleErrors.reset();
    App::shutdown(initOk);
}

bool FirmwareUpdaterApp::handleEvent(int code, void* data)
{
    // A command or quit query with null data falls through to the base class.
    if (code == UIA::EventCode::kCommand && data)
        return answerCommand(*static_cast<std::int32_t*>(data), data);
    if (code == UIA::EventCode::kMayQuit && data)
        return answerMayQuit(*static_cast<bool*>(data), data);
    return App::handleEvent(code, data);
}

bool FirmwareUpdaterApp::answerCommand(std::int32_t id, void* data)
{
    switch (id) {
    case Command::kAbout:
        // Before the wizard exists there is nothing to show.
        if (m_aboutHandler)
            m_aboutHandler();
        return true;
    case Command::kKnowledgeBase:
        GP::openDocument(kKnowledgeBaseAddress);
        return true;
    case Command::kHomePage:
        GP::openDocument(kHomePageAddress);
        return true;
    default:
        // Any command other than the three above goes to the base application.
        return App::handleEvent(UIA::EventCode::kCommand, data);
    }
}

bool FirmwareUpdaterApp::answerMayQuit(bool& answer, void* data)
{
    // A description without isUpdateRunning is treated like one with no update running.
    if (!m_description->isUpdateRunning || !m_description->isUpdateRunning())
        return App::handleEvent(UIA::EventCode::kMayQuit, data);
    const auto choice = GP::messageBox(kQuitQuestion, GP::eMessageBoxButtons::YesNo, GP::eMessageBoxAnswer::No,
                                       GP::eMessageBoxIcon::Question, m_description->title);
    // Yes leaves answer as it was and stops the update thread; No sets it false, which holds the
    // quit back.
    if (choice == GP::eMessageBoxAnswer::Yes)
        m_description->stopUpdateThread();
    else
        answer = false;
    return true;
}

} // namespace VQ::MQ4DUO
