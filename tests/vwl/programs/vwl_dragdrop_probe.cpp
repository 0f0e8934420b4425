// Widgets in a windowing pane as drag sources and drop targets. Client
// 300 x 100 at the screen's top left, in thirds:
//   source  (0..100):   a press that moves drags the text "dragged"
//   taker   (100..200): takes drops (copy; Shift moves, Control links)
//   refuser (200..300): refuses, as does the root behind it
// Prints "enter NAME", "leave NAME", "drop NAME effect=E mods=0xM text=T" and
// "source-result R". `--filler N` adds N more refusing 10 x 10 widgets in
// rows over the refuser's third, for timing a drag over a bigger tree.
#include "WidgetProbeMain.h"

#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/DragDrop/DirectDataObject.h"
#include "VQ/UIA/DragDrop/DropEffect.h"
#include "VQ/UIA/DragDrop/IDragDropDelegate.h"
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowCreateParams.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Widget/WindowingPane.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace VQ;
using namespace VQ::VWL;

namespace {

// Set by main from "--filler" before the framework starts, and read once when the application
// builds its tree.
int g_fillers = 0;

// One widget class for all four roles. Each spot fills its whole rectangle with its colour in
// every dirty region. Only a Taker accepts drops, and only a Source offers a drag.
class Spot final : public Widget {
public:
    enum class eRole { Source, Taker, Refuser, Root };

    Spot(std::string name, eRole role, std::uint32_t colour) : m_name(std::move(name)), m_role(role), m_colour(colour)
    {
        setPaintFunction([colour](Widget& self, PaintContext& context) {
            context.forEachDirty(self.visibleRect(),
                                 [&] { context.canvas.fillRect({0, 0, self.width(), self.height()}, colour); });
        });
    }

protected:
    // Returning 0 refuses, which covers the refuser, the root and the fillers. Shift is tested
    // before Control, so holding both gives a move.
    std::int32_t dragOver(const UIA::tDragRecord& record) override
    {
        if (m_role != eRole::Taker)
            return 0;
        // m_inside makes "enter" print only on the first dragOver after a leave, not on every
        // pointer move over the taker.
        if (!m_inside)
            std::printf("enter %s\n", m_name.c_str());
        m_inside = true;
        if (record.modifiers & 0x10000000u)
            return UIA::DropEffect::kMove;
        if (record.modifiers & 0x20000000u)
            return UIA::DropEffect::kLink;
        return UIA::DropEffect::kCopy;
    }
    // The text is read back through the drag-drop delegate. When the record carries none, the line
    // prints "(none)".
    void dragDropped(const UIA::tDragRecord& record) override
    {
        const auto text = UIA::dragDropDelegate().text(record);
        std::printf("drop %s effect=%d mods=0x%08x text=%s\n", m_name.c_str(), record.effect, record.modifiers,
                    text ? text->c_str() : "(none)");
    }
    // Clearing the flag lets the next dragOver print "enter" again, which gives the enter, leave,
    // enter order the X11 test expects.
    void dragLeft() override
    {
        m_inside = false;
        std::printf("leave %s\n", m_name.c_str());
    }
    // An empty offer from any other role means a press there starts no drag. The source offers the
    // text, allows all three effects, and holds its picture at the press point (x, y).
    tDragOffer dragOffer(std::int32_t x, std::int32_t y) override
    {
        if (m_role != eRole::Source)
            return {};
        auto data = std::make_shared<UIA::DETAIL::DirectDataObject>();
        data->add(std::make_shared<UIA::TextClipBoardFormat>(u"dragged"));
        // A translucent copy of the widget, held where it was pressed.
        auto image = std::make_shared<UIA::Picture>();
        image->resize(width(), height());
        // Keeps the colour's RGB and replaces its alpha with 0xA0; 0xFF3060C0 becomes 0xA03060C0.
        image->fillAll((m_colour & 0x00FFFFFFu) | 0xA0000000u);
        image->setHasAlpha(true);
        return {data, UIA::DropEffect::kCopy | UIA::DropEffect::kMove | UIA::DropEffect::kLink,
                UIA::tDragImage{image, {x, y}}};
    }
    // The result is printed as the source receives it; the X11 test compares it, for example 1 for
    // a copy taken by the taker.
    void dragEnded(std::int32_t result) override { std::printf("source-result %d\n", result); }

private:
    std::string m_name;
    eRole m_role;
    std::uint32_t m_colour;
    bool m_inside = false;
};

// Both the minimum size and the size are set to 100 x 100, with y fixed at 0, so each child fills
// exactly its third of the 300 x 100 root.
void place(Widget& parent, const std::shared_ptr<Spot>& child, const char* id, std::int32_t x)
{
    parent.addChild(child, id);
    child->setMinimumSize(100, 100);
    child->setSize(100, 100);
    child->setPosition(x, 0);
}

class ProbeApplication final : public UIA::Application {
public:
    // Also used as the window title, which the X11 test searches for by exact match.
    ProbeApplication() { m_name = "VWL Drag Probe"; }

    bool init() override
    {
        if (!Application::init())
            return false;
        m_pane = std::make_unique<WindowingPane>();
        // The root is a Spot too, so drags over any uncovered area are refused the same way.
        auto root = std::make_shared<Spot>("root", Spot::eRole::Root, 0xFF202020);
        root->setMinimumSize(300, 100);
        root->setSize(300, 100);
        place(*root, std::make_shared<Spot>("source", Spot::eRole::Source, 0xFF3060C0), "source", 0);
        place(*root, std::make_shared<Spot>("taker", Spot::eRole::Taker, 0xFF30A040), "taker", 100);
        place(*root, std::make_shared<Spot>("refuser", Spot::eRole::Refuser, 0xFFC03030), "refuser", 200);
        // Fillers sit in a 10 x 10 grid of 10-pixel cells over x 200..299 and y 0..99; for
        // example, i = 23 lands at (230, 20). From i = 100 on they cover the same cells again.
        for (int i = 0; i < g_fillers; ++i) {
            auto filler = std::make_shared<Spot>("filler", Spot::eRole::Refuser, 0xFFC04040 + std::uint32_t(i % 64));
            root->addChild(filler, "filler");
            filler->setSize(10, 10);
            filler->setPosition(200 + 10 * (i % 10), 10 * (i / 10 % 10));
        }
        m_pane->setRoot(root, "root");

        UIA::WindowCreateParams params;
        params.flags = UIA::CreateFlag::kSize | UIA::CreateFlag::kClientSize | UIA::CreateFlag::kTitle |
                       UIA::CreateFlag::kPosition;
        // kAcceptDrops lets the window take part in drags, and kFixedSize keeps the thirds at 100
        // pixels.
        params.options = UIA::CreateOption::kFixedSize | UIA::CreateOption::kAcceptDrops;
        // With kPosition the client sits at the screen origin, so the test's screen coordinates
        // fall on the same widget coordinates.
        params.rect = {0, 0, 300, 100};
        params.title = m_name;
        return Probe::showProbeWindow(*m_pane, params);
    }

    void shutdown(bool initOk) override
    {
        // The pane and its widgets are released before Application::shutdown runs.
        m_pane.reset();
        Application::shutdown(initOk);
    }

private:
    std::unique_ptr<WindowingPane> m_pane;
};

} // namespace

int main(int argc, char** argv)
{
    // "--filler" is only recognised as the first argument; std::stoi throws on a count that is not
    // a number.
    if (argc >= 3 && std::string(argv[1]) == "--filler")
        g_fillers = std::stoi(argv[2]);
    // false: no "shutdown" line is printed at exit.
    return Probe::runWidgetProbe<ProbeApplication>(argc, argv, "VWL Drag Probe", false);
}
