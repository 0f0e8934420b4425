// Three buttons in a windowing pane under the library's default stylesheet.
// Every widget paints itself with its picked background colour, so a
// screenshot shows the states; every button signal is printed as
// "signal ID NAME". Layout (client 300 x 120, design pixels):
//   one   at (20, 20), 60 x 40: plain
//   two   at (120, 20), 60 x 40: hover countdown of 3 ticks
//   three at (220, 20), 60 x 40: double-click switch on, Enter emits clicked
// A disabled label covers the lower half of "one"; clicks fall through to it.
#include "WidgetProbeMain.h"

#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowCreateParams.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Widget/Bar.h"
#include "VQ/VWL/Widget/Button.h"
#include "VQ/VWL/Widget/Label.h"
#include "VQ/VWL/Widget/WindowingPane.h"

#include <cstdio>
#include <memory>

using namespace VQ;
using namespace VQ::VWL;

namespace {

void fillWithBackground(Widget& widget, PaintContext& context)
{
    const std::uint32_t colour = widget.pickedColor(PaintBackgroundColor);
    context.forEachDirty(widget.visibleRect(),
                         [&] { context.canvas.fillRect({0, 0, widget.width(), widget.height()}, colour); });
}

class ProbePane final : public WindowingPane {
public:
    bool handleWindowEvent(int code, void* data) override
    {
        const bool handled = WindowingPane::handleWindowEvent(code, data);
        if (code == UIA::EventCode::kPaint && !m_painted) {
            m_painted = true;
            // On the next pass of the loop: the frame has been presented.
            std::uint64_t id = 0;
            UIA::Application::instance()->callAfter(id, 0, [] { std::printf("first-frame\n"); });
        }
        return handled;
    }

private:
    bool m_painted = false;
};

class ProbeApplication final : public UIA::Application {
public:
    ProbeApplication() { m_name = "VWL Probe"; }

    bool init() override
    {
        if (!Application::init())
            return false;
        m_pane = std::make_unique<ProbePane>();
        auto root = Bar::create();
        root->setPaintFunction(fillWithBackground);
        addButton(*root, "one", 20);
        auto two = addButton(*root, "two", 120);
        two->setHoverTicks(3);
        auto three = addButton(*root, "three", 220);
        three->setDoubleClickEnabled(true);
        three->setEnterMode(Button::EnterClicks);
        three->setKeyboardInput(true);
        auto cover = Label::create();
        cover->setPaintFunction([](Widget&, PaintContext&) {});
        cover->setEnabled(false);
        m_buttons.front()->addChild(cover, "cover");
        cover->setMinimumSize(60, 20);
        cover->setExplicitlyPositioned(true);
        cover->setPosition(0, 20);
        m_pane->setRoot(root, "root");
        m_pane->setInput(three.get());
        root->setMinimumSize(300, 120);

        UIA::WindowCreateParams params;
        params.flags = UIA::CreateFlag::kSize | UIA::CreateFlag::kClientSize | UIA::CreateFlag::kTitle;
        params.options = UIA::CreateOption::kFixedSize;
        params.rect = {0, 0, 300, 120};
        params.title = m_name;
        return Probe::showProbeWindow(*m_pane, params);
    }

    void shutdown(bool initOk) override
    {
        m_buttons.clear();
        m_pane.reset();
        Application::shutdown(initOk);
    }

private:
    ButtonPtr addButton(Bar& root, const char* id, std::int32_t x)
    {
        auto button = Button::create();
        button->setPaintFunction(fillWithBackground);
        root.addChild(button, id);
        button->setMinimumSize(60, 40);
        button->setExplicitlyPositioned(true);
        button->setPosition(x, 20);
        const std::string name = id;
        auto print = [name](const char* signal) {
            return [name, signal](const ButtonImpl::tSignalData* data) {
                std::printf("signal %s %s button=%d\n", name.c_str(), signal, data->button);
            };
        };
        button->pressed.connect(print("pressed"));
        button->released.connect(print("released"));
        button->clicked.connect(print("clicked"));
        button->rightClicked.connect(print("rightClicked"));
        button->doubleClicked.connect(print("doubleClicked"));
        button->entered.connect(print("entered"));
        button->left.connect(print("left"));
        button->timerExpired.connect(print("timerExpired"));
        button->timerRepeated.connect(print("timerRepeated"));
        m_buttons.push_back(button);
        return button;
    }

    std::unique_ptr<ProbePane> m_pane;
    std::vector<ButtonPtr> m_buttons;
};

} // namespace

int main(int argc, char** argv)
{
    return Probe::runWidgetProbe<ProbeApplication>(argc, argv, "VWL Probe", true);
}
