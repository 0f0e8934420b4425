/*
 * Runs vwl-view with a window. runViewWindow builds a static module and enters the framework's
 * main. The module starts the platform, the framework and the widget library, then installs
 * ViewApplication. The application's init prepares the session and produces the off-screen output,
 * then shows the same tree in a fixed-size window and starts the standard-input reader. Each line
 * the reader reads is posted to the application's thread and run there as a command, and each
 * paint is reported on standard output. The exit code travels back through a reference that the
 * application holds into the module.
 */
#include "ViewWindow.h"

#include "StdinLines.h"
#include "ViewCommands.h"
#include "ViewSession.h"

#include "VQ/GP/Init.h"
#include "VQ/UIA/App/AppModule.h"
#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/Framework.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowCreateParams.h"
#include "VQ/UIA/Window/WindowImpl.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Widget/WindowingPane.h"

#include <cstdio>
#include <memory>
#include <string>

namespace VQ::VWL::View {

namespace {

class ViewPane final : public WindowingPane {
public:
    bool handleWindowEvent(int code, void* data) override
    {
        // The base handler runs first, so the paint has happened before the report is scheduled.
        const bool handled = WindowingPane::handleWindowEvent(code, data);
        if (code == UIA::EventCode::kPaint)
            reportAfterPresent();
        return handled;
    }

private:
    // The window presents after its paint handler returns: report on the
    // next pass of the loop, with what it presented.
    void reportAfterPresent()
    {
        std::uint64_t id = 0;
        UIA::Application::instance()->callAfter(id, 0, [this] {
            const UIA::DETAIL::WindowImpl* impl = window()->impl();
            // When the window has no implementation left by the time the call runs, nothing is
            // printed.
            if (!impl)
                return;
            std::string line = "painted";
            // Each rectangle is printed as left, top, width and height, for example "painted 0 0
            // 627 335".
            for (const UIA::tRect& r : impl->lastPresented())
                line += " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                        std::to_string(r.width()) + " " + std::to_string(r.height());
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
    }
};

class ViewApplication final : public UIA::Application {
public:
    // Both members are references, so the options and the module's exit code must outlive the
    // application.
    ViewApplication(const tViewOptions& options, int& exitCode) : m_options(options), m_exitCode(exitCode)
    {
        // The name is also the window's title.
        m_name = "vwl-view";
    }

    bool init() override
    {
        if (!Application::init())
            return false;
        tTree tree;
        if (!prepareSession(m_options, tree)) {
            m_exitCode = 1;
            return false;
        }
        // The layout dump and the PNG come first, as without a window.
        m_exitCode = renderOffScreen(m_options, tree);
        // A failure in the off-screen output stops here, before any window opens.
        if (m_exitCode != 0)
            return false;
        // m_root keeps the tree alive and is the root that command paths start from. It is the
        // same set of widgets the pane shows.
        m_root = tree.root;
        m_pane = std::make_unique<ViewPane>();
        m_pane->setRoot(tree.root, tree.rootId);
        settleAtSize(*m_pane, m_options.width, m_options.height);
        UIA::WindowCreateParams params;
        params.flags = UIA::CreateFlag::kSize | UIA::CreateFlag::kClientSize | UIA::CreateFlag::kTitle;
        params.options = UIA::CreateOption::kFixedSize;
        // The client size is the --size value unscaled, and the fixed-size option keeps it that
        // way.
        params.rect = {0, 0, m_options.width, m_options.height};
        params.title = m_name;
        if (!m_pane->create(params)) {
            std::fprintf(stderr, "vwl-view: cannot open the window\n");
            m_exitCode = 1;
            return false;
        }
        m_pane->window()->show(true);
        m_input = std::make_unique<StdinLines>([this](std::string line) {
            // The reader thread never touches the tree. It only posts, so runCommand runs on the
            // thread that owns the pane.
            post([this, line = std::move(line)] { runCommand(line); });
        });
        return true;
    }

    void shutdown(bool initOk) override
    {
        // Resetting the reader stops and joins its thread before the pane goes. The pane then goes
        // before the root it shows.
        m_input.reset(); // no more posts once the pane is gone
        m_pane.reset();
        m_root.reset();
        Application::shutdown(initOk);
    }

private:
    void runCommand(const std::string& line)
    {
        std::string error;
        // Empty lines are ignored. A failed command only prints its reason, and the window stays
        // open.
        if (m_root && !line.empty() && !runViewCommand(*m_root, line, error))
            std::fprintf(stderr, "vwl-view: %s\n", error.c_str());
    }

    const tViewOptions& m_options;
    int& m_exitCode;
    std::unique_ptr<ViewPane> m_pane;
    WidgetPtr m_root;
    std::unique_ptr<StdinLines> m_input;
};

class ViewModule final : public UIA::AppModule {
public:
    explicit ViewModule(const tViewOptions& options) : m_options(options) {}

    bool init() override
    {
        // Exit_GP runs only when this call reported success.
        m_platformBase = GP::Init_GP("vwl-view");
        if (!UIA::initFramework()) {
            std::fprintf(stderr, "vwl-view: the framework did not start\n");
            m_exitCode = 1;
            return false;
        }
        initWidgetLibrary();
        ManagerContainer::setSkinFolderAllowed(true);
        // The application writes into m_exitCode, so it must be released before the module goes.
        return setApplication(std::make_unique<ViewApplication>(m_options, m_exitCode));
    }

    void shutdown(bool) override
    {
        // Teardown runs in the reverse order of init.
        releaseApplication();
        exitWidgetLibrary();
        UIA::exitFramework();
        if (m_platformBase)
            GP::Exit_GP();
    }

    int exitCode() const { return m_exitCode; }

private:
    const tViewOptions& m_options;
    int m_exitCode = 0;
    bool m_platformBase = false;
};

} // namespace

int runViewWindow(const tViewOptions& options, int argc, char** argv)
{
    // The module becomes the process's module when constructed.
    static ViewModule module(options);
    UIA::frameworkMain(argc, argv);
    // The code is read after frameworkMain returns, so it holds whatever init set.
    return module.exitCode();
}

} // namespace VQ::VWL::View
