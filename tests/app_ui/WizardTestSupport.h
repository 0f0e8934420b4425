#pragma once
// The wizard in a pane under the updater's stylesheet, with device
// operations scripted by the test and a log of the calls they received.
#include "FakeDeviceOperations.h"

#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/GP/MessageBox.h"
#include "VQ/MQ4DUO/UI/UpdateWizardMainWidget.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Widget/Pane.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace VQ::MQ4DUO::WizardTest {

// The widget library with the updater's stylesheet selected, for one test.
class WidgetLibrary {
public:
    WidgetLibrary()
    {
        registerEmbeddedResources();
        VWL::initWidgetLibrary();
        VWL::ManagerContainer::instance()->selectStylesheet("FirmwareUpdaterStyles.txt");
    }
    ~WidgetLibrary() { VWL::exitWidgetLibrary(); }
    WidgetLibrary(const WidgetLibrary&) = delete;
    WidgetLibrary& operator=(const WidgetLibrary&) = delete;
};

// The widget with this id among the children of the parent (the n-th of
// equal ids); fails the test when there is none.
inline VWL::Widget& child(VWL::Widget& parent, const char* id, std::size_t n = 0)
{
    for (const auto& c : parent.children()) {
        if (c->id() == VWL::InternedName(id) && n-- == 0)
            return *c;
    }
    ADD_FAILURE() << "no child " << id;
    static VWL::Widget none;
    return none;
}

// A path of ids from the wizard, "/"-separated; "Row#2" is the third "Row".
inline VWL::Widget& at(VWL::Widget& root, std::string path)
{
    VWL::Widget* w = &root;
    std::size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        std::size_t n = 0;
        if (const auto hash = part.find('#'); hash != std::string::npos) {
            n = std::stoul(part.substr(hash + 1));
            part.resize(hash);
        }
        w = &child(*w, part.c_str(), n);
        start = end + 1;
    }
    return *w;
}

} // namespace VQ::MQ4DUO::WizardTest

namespace VQ::MQ4DUO::WizardTest {

// Answers message boxes from a queue (No when empty) and keeps each request.
class ScriptedMessageBoxes : public GP::MessageBoxBackend {
public:
    std::optional<GP::eMessageBoxAnswer> show(const GP::MessageBoxRequest& request) override
    {
        requests.push_back(request);
        if (answers.empty())
            return GP::eMessageBoxAnswer::No;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<GP::eMessageBoxAnswer> answers;
    std::vector<GP::MessageBoxRequest> requests;
};

// Installs a backend for the scope of a test.
class ScopedMessageBoxes {
public:
    ScopedMessageBoxes() : m_previous(GP::setMessageBoxBackend(boxes)) {}
    ~ScopedMessageBoxes() { GP::setMessageBoxBackend(m_previous); }
    ScopedMessageBoxes(const ScopedMessageBoxes&) = delete;
    ScopedMessageBoxes& operator=(const ScopedMessageBoxes&) = delete;

    std::shared_ptr<ScriptedMessageBoxes> boxes = std::make_shared<ScriptedMessageBoxes>();

private:
    std::shared_ptr<GP::MessageBoxBackend> m_previous;
};

// The wizard as the root of a pane, its operations not yet handed over.
struct WizardScene {
    WidgetLibrary library;
    FirmwareUpdaterDescription description = testDescription();
    UpdateWizardMainWidgetPtr wizard = UpdateWizardMainWidget::create(description);
    VWL::Pane pane;
    FakeDevice device;

    WizardScene() { pane.setRoot(wizard, "FirmwareUpdaterMainWidget"); }

    void start()
    {
        device.install(*wizard);
        pane.update();
    }
    // Ticks of the window's 40 ms timer, as the pane counts them.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            pane.tick();
        pane.update();
    }
    VWL::Button& button(const char* id)
    {
        return static_cast<VWL::Button&>(at(*wizard, std::string("FirmwareUpdaterBodyPanel/FirmwareUpdaterButtonPanel/") + id));
    }
    // A left click in the middle of the widget, through the pane.
    void clickOn(VWL::Widget& widget)
    {
        pane.update();
        const VWL::Rect r = widget.visibleRect();
        UIA::tButtonRecord record;
        record.x = r.x + r.width / 2;
        record.y = r.y + r.height / 2;
        record.button = UIA::MouseButton::kLeft;
        pane.mouseMove(record.x, record.y, 0);
        record.kind = UIA::ButtonKind::kPress;
        pane.mouseButton(record);
        record.kind = UIA::ButtonKind::kRelease;
        pane.mouseButton(record);
        pane.mouseLeave();
        pane.update();
    }
    void click(const char* id) { clickOn(button(id)); }
};

// A device that is connected at start with this revision.
inline auto withDevice(const char* installed)
{
    return [installed](FakeDevice& d) {
        d.installed = installed;
        d.findAnswers = {true};
    };
}

// Brings a started scene into the state along the path a user takes.
inline void driveTo(WizardScene& scene, UpdateWizardMainWidget::eState state)
{
    using State = UpdateWizardMainWidget::eState;
    FakeDevice& d = scene.device;
    if (state != State::ConnectDevice)
        withDevice(state == State::UpToDate ? "0.2.9" : "0.2.8")(d);
    const bool updates = state == State::Updating || state == State::Succeeded || state == State::Failed;
    d.enterAnswers = {updates};
    d.startAnswers = {updates};
    scene.start();
    if (state == State::UpdateModeFailed || updates)
        scene.click("FirmwareUpdaterButtonAction");
    if (state == State::Succeeded) {
        *d.slot = 1;
        d.installed = "0.2.9";
        d.findAnswers = {true};
        scene.tick();
    } else if (state == State::Failed) {
        *d.slot = -2;
        scene.tick();
    }
    EXPECT_EQ(scene.wizard->state(), state);
}

} // namespace VQ::MQ4DUO::WizardTest
