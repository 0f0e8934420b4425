// Widgets as drop targets and drag sources in a pane, driven through the
// framework's drop-target algorithm on a fake window and a scripted drag
// loop. Each case is a sequence of platform calls and the widget hooks it
// must reach.
#include "VQ/UIA/App/EventTarget.h"
#include "VQ/UIA/DragDrop/DirectDataObject.h"
#include "VQ/UIA/DragDrop/DragSourcePlatform.h"
#include "VQ/UIA/DragDrop/DragState.h"
#include "VQ/UIA/DragDrop/DropEffect.h"
#include "VQ/UIA/DragDrop/DropTargetCore.h"
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"
#include "VQ/UIA/DragDrop/WindowingDragDropDelegate.h"
#include "VQ/UIA/Input/InputRecords.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Style/StyleSet.h"
#include "VQ/VWL/Widget/Pane.h"

#include "dragdrop/DragScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace VQ::VWL {
namespace {

using Log = std::vector<std::string>;
using UIA::DropEffect::kCopy;
using UIA::DropEffect::kLink;
using UIA::DropEffect::kMove;

std::shared_ptr<UIA::DataObject> textData()
{
    // Builds a fresh data object holding one text format, so each step that needs data gets its
    // own.
    auto data = std::make_shared<UIA::DETAIL::DirectDataObject>();
    data->add(std::make_shared<UIA::TextClipBoardFormat>(u"hello"));
    return data;
}

// A test widget that records each drag hook it receives in the shared log as "name:event" and
// answers every dragOver with its fixed effect. An effect of 0 refuses, and the tests expect the
// parent to be asked next.
class Spot : public Widget {
public:
    // The log must outlive the widget, since only a reference to it is kept.
    Spot(std::string name, Log& log, std::int32_t effect, bool source = false)
        : m_name(std::move(name)), m_log(log), m_effect(effect), m_source(source)
    {
    }
    // Modifiers of the last drop, read by the modifier test.
    std::uint32_t lastModifiers = 0;

protected:
    std::int32_t dragOver(const UIA::tDragRecord& record) override
    {
        // Logs x relative to the widget's own left edge: a point at 150 over B, which starts at
        // 100, logs "B:over50".
        m_log.push_back(m_name + ":over" + std::to_string(record.x - absoluteX()));
        return m_effect;
    }
    void dragDropped(const UIA::tDragRecord& record) override
    {
        lastModifiers = record.modifiers;
        // The effect is logged as its number: A's copy shows as "A:drop1", B's move as "B:drop2"
        // and D's link as "D:drop4".
        m_log.push_back(m_name + ":drop" + std::to_string(record.effect));
    }
    void dragLeft() override { m_log.push_back(m_name + ":leave"); }
    tDragOffer dragOffer(std::int32_t x, std::int32_t y) override
    {
        // An empty offer means the widget is no drag source, so a press that moves on it stays a
        // press.
        if (!m_source)
            return {};
        m_log.push_back(m_name + ":offer" + std::to_string(x) + "," + std::to_string(y));
        // The widget held where it was pressed.
        auto picture = std::make_shared<UIA::Picture>();
        picture->resize(width(), height());
        // Offers the text with copy or move allowed and an image as large as the widget. The hot
        // spot is the press point in widget coordinates: a press at 405 on S, which starts at 400,
        // gives (5, 20).
        return {textData(), kCopy | kMove, UIA::tDragImage{picture, {x, y}}};
    }
    void dragEnded(std::int32_t result) override { m_log.push_back(m_name + ":ended" + std::to_string(result)); }
    void onEvent(int code, void*) override
    {
        // Records clicks, so the tests can tell a press that stayed a press from one that became a
        // drag.
        if (code == Pane::kWidgetClicked + 1)
            m_log.push_back(m_name + ":clicked");
    }

private:
    std::string m_name;
    Log& m_log;
    std::int32_t m_effect;
    bool m_source;
};

// The window whose front object is the pane; its client area starts at
// (1000, 500) on the screen.
class PaneHost : public UIA::EventTarget, public UIA::DETAIL::DropTargetHost {
public:
    explicit PaneHost(Pane& pane) : m_pane(pane) {}
    // Forwards each event from the drop core to the pane.
    bool handleEvent(int code, void* data) override { return m_pane.dragEvent(code, data); }
    UIA::EventTarget* front() override { return this; }
    // The host's own address serves as its window word.
    std::uintptr_t windowWord() const override { return reinterpret_cast<std::uintptr_t>(this); }
    // Example: screen point (1150, 520) becomes (150, 20), which is over B.
    UIA::tPoint screenToLogical(UIA::tPoint screen) const override { return {screen.x - 1000, screen.y - 500}; }

private:
    Pane& m_pane;
};

using UIA::Test::tStep;

// Every effect is allowed, so only the widgets' answers decide the result.
constexpr std::int32_t kAllowed = kCopy | kMove | kLink;

// Plays one step against the core with all effects allowed and returns the effect the core
// reports.
std::int32_t run(UIA::DETAIL::DropTargetCore& core, const tStep& step, std::shared_ptr<UIA::DataObject> data)
{
    return UIA::Test::runStep(core, step, std::move(data), kAllowed);
}


// root (refuses)  0..500 x 0..100
//   A copies      at 0,   B moves at 100, C refuses at 200,
//   D links       at 300 and holds d (refuses) at 310,
//   S (source, refuses) at 400
class WidgetDragDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.setStyleSet(std::make_shared<StyleSet>("test"));
        pane.setRoot(root, "root");
        root->setSize(500, 100);
        add(*root, a, 0);
        add(*root, b, 100);
        add(*root, c, 200);
        add(*root, d, 300);
        add(*d, inner, 10);
        add(*root, s, 400);
        pane.update();
    }
    void TearDown() override
    {
        // DragState is one shared instance, and the source platform and delegate are installed
        // globally. Each test clears them so nothing carries over to the next.
        UIA::DragState::instance().clearTargets();
        UIA::DETAIL::installDragSourcePlatform(nullptr);
        UIA::installDragDropDelegate(nullptr);
    }
    void add(Widget& parent, const std::shared_ptr<Spot>& child, std::int32_t x)
    {
        parent.addChild(child, "");
        child->setPosition(x, 0);
        // inner is 50 wide, so D alone still covers x 300 to 310 and 360 to 400; every other spot
        // is 100 by 100.
        child->setSize(child == inner ? 50 : 100, 100);
    }
    void press(std::int32_t x, std::int32_t kind, std::int32_t button = UIA::MouseButton::kLeft)
    {
        // Every press is at y 20, inside all spots, so only x picks the widget.
        UIA::tButtonRecord record{};
        record.x = x;
        record.y = 20;
        record.button = button;
        record.kind = kind;
        pane.mouseButton(record);
    }

    // Members are built in declaration order: log before the spots that keep a reference to it,
    // pane before host, and host before core, which keeps a reference to host.
    Log log;
    Pane pane;
    std::shared_ptr<Spot> root = std::make_shared<Spot>("root", log, 0);
    std::shared_ptr<Spot> a = std::make_shared<Spot>("A", log, kCopy);
    std::shared_ptr<Spot> b = std::make_shared<Spot>("B", log, kMove);
    std::shared_ptr<Spot> c = std::make_shared<Spot>("C", log, 0);
    std::shared_ptr<Spot> d = std::make_shared<Spot>("D", log, kLink);
    std::shared_ptr<Spot> inner = std::make_shared<Spot>("d", log, 0);
    std::shared_ptr<Spot> s = std::make_shared<Spot>("S", log, 0, true);
    PaneHost host{pane};
    UIA::DETAIL::DropTargetCore core{host};
};

TEST_F(WidgetDragDropTest, DragsReachTheWidgetUnderThePointOrItsAncestors)
{
    // Each step names enter, over, drop or leave by its first letter, then gives the pointer x,
    // the modifiers and the effect expected back. The new target is asked before the old one hears
    // leave. A refusing widget passes the point up: at 320, d logs over10 (320 - 310), then D logs
    // over20 (320 - 300). When no widget accepts, nobody hears leave.
    const struct {
        const char* what;
        std::vector<tStep> steps;
        Log events;
    } cases[] = {
        {"accept, move on, drop", {{'e', 10, 0, kCopy}, {'o', 20, 0, kCopy}, {'d', 20, 0, kCopy}},
         {"A:over10", "A:over20", "A:drop1", "A:leave"}},
        {"widget to widget: the old one hears leave",
         {{'e', 10, 0, kCopy}, {'o', 150, 0, kMove}, {'d', 150, 0, kMove}},
         {"A:over10", "B:over50", "A:leave", "B:drop2", "B:leave"}},
        {"a refusing widget and its refusing parent: no drop",
         {{'e', 250, 0, 0}, {'d', 250, 0, 0}},
         {"C:over50", "root:over250"}},
        {"out and back in", {{'e', 10, 0, kCopy}, {'o', 250, 0, 0}, {'o', 10, 0, kCopy}, {'l'}},
         {"A:over10", "C:over50", "root:over250", "A:leave", "A:over10", "A:leave"}},
        {"a refusing child's parent takes it", {{'e', 320, 0, kLink}, {'d', 320, 0, kLink}},
         {"d:over10", "D:over20", "D:drop4", "D:leave"}},
    };
    for (const auto& c : cases) {
        log.clear();
        UIA::Test::expectEffects(core, c.steps, textData(), kAllowed, c.what);
        EXPECT_EQ(log, c.events) << c.what;
        // After each case the shared state must hold no target, or the next case would start with
        // a stale one.
        EXPECT_EQ(UIA::DragState::instance().currentTarget(), nullptr) << c.what;
    }
}

TEST_F(WidgetDragDropTest, TheDropCarriesShiftControlAndAlt)
{
    using namespace UIA::DragKeyState;
    // Only the enter step carries data. The drop passes nullptr and still reaches A, the target
    // found on enter.
    run(core, {'e', 10, kShift | kControl | kAlt}, textData());
    run(core, {'d', 10, kShift | kControl | kAlt}, nullptr);
    EXPECT_EQ(a->lastModifiers, 0x70000000u);
}

TEST_F(WidgetDragDropTest, AnEffectTheSourceDoesNotAllowIsRefused)
{
    // Screen (1150, 520) is (150, 20) in the pane, over B. B answers move but the source allows
    // only copy, so B counts as refusing. root refuses too, and dragEnter returns 0.
    EXPECT_EQ(core.dragEnter(textData(), 0, {1000 + 150, 520}, kCopy), 0);
    core.dragLeave();
    EXPECT_EQ(log, (Log{"B:over50", "root:over150"}));
}

TEST_F(WidgetDragDropTest, AWidgetDestroyedOrTakenOutLeavesTheDrag)
{
    const struct {
        const char* what;
        std::shared_ptr<Spot>& widget;
        std::int32_t enterX;
        bool destroyed;
        std::int32_t dropX; // over a widget that would accept
        const char* asked;
    } cases[] = {
        {"destroyed", a, 10, true, 150, "A:over10"},
        {"taken out, alive", b, 150, false, 50, "B:over50"},
    };
    for (const auto& c : cases) {
        log.clear();
        run(core, {'e', c.enterX}, textData());
        ASSERT_EQ(UIA::DragState::instance().currentTarget(), c.widget.get()) << c.what;
        // Removing the target from the tree clears the shared target at once, whether or not the
        // widget survives, so the later drop returns 0.
        root->removeChild(c.widget.get());
        if (c.destroyed)
            c.widget.reset(); // the last owner
        EXPECT_EQ(UIA::DragState::instance().currentTarget(), nullptr) << c.what;
        EXPECT_EQ(run(core, {'d', c.dropX}, nullptr), 0) << c.what; // nobody else was asked
        EXPECT_EQ(log, (Log{c.asked})) << c.what;
    }
}

TEST_F(WidgetDragDropTest, APressThatMovesOnASourceStartsADrag)
{
    UIA::installDragDropDelegate(std::make_unique<UIA::WindowingDragDropDelegate>());
    const struct {
        const char* what;
        std::vector<tStep> steps;
        bool escape;
        Log events;
    } cases[] = {
        {"dropped on an accepting widget", {{'e', 150}, {'d', 150}}, false,
         {"S:offer5,20", "B:over50", "B:drop2", "B:leave", "S:ended2"}},
        {"dropped on a refusing widget", {{'e', 250}, {'d', 250}}, false,
         {"S:offer5,20", "C:over50", "root:over250", "S:ended128"}},
        {"Escape", {{'e', 10}}, true, {"S:offer5,20", "A:over10", "A:leave", "S:ended64"}},
    };
    for (const auto& c : cases) {
        // The script plays the case's steps against the core during the drag and ends it with
        // Escape when escape is set. played refers to the object, which lives on inside the
        // installed platform until the next install.
        auto script = std::make_unique<UIA::Test::ScriptedDrag>(core, c.steps, c.escape, kAllowed);
        const UIA::Test::ScriptedDrag& played = *script;
        UIA::DETAIL::installDragSourcePlatform(std::move(script));
        log.clear();
        press(405, UIA::ButtonKind::kPress);
        pane.mouseMove(405 + Widget::kDragDistance - 1, 20, 0); // not far enough yet
        EXPECT_TRUE(log.empty()) << c.what;
        // Moving exactly kDragDistance from the press starts the drag, and the whole drag runs
        // within this call, so the log is complete when it returns. S:ended2 matches B's move.
        pane.mouseMove(405 + Widget::kDragDistance, 20, 0);
        EXPECT_EQ(log, c.events) << c.what;
        ASSERT_TRUE(played.shownImage) << c.what;
        EXPECT_EQ(played.shownImage->hotSpot, (UIA::tPoint{5, 20})) << c.what;
        EXPECT_EQ(played.shownImage->picture->width(), 100) << c.what;
        // The drag ends the press, so the pane no longer holds the button.
        EXPECT_FALSE(pane.buttonHeld()) << c.what;
        press(420, UIA::ButtonKind::kRelease); // the late release clicks nothing
        EXPECT_EQ(log, c.events) << c.what;
    }
}

TEST_F(WidgetDragDropTest, APressBecomesADragOnlyOnceHeldForTheSourcesDragDelay)
{
    UIA::installDragDropDelegate(std::make_unique<UIA::WindowingDragDropDelegate>());
    // With a delay of a minute, a move past the drag distance cannot start a drag, so the release
    // still clicks S.
    s->setDragDelay(60 * 1000);
    press(405, UIA::ButtonKind::kPress);
    pane.mouseMove(430, 20, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(pane.buttonHeld());
    press(430, UIA::ButtonKind::kRelease);
    EXPECT_EQ(log, Log{"S:clicked"}); // it stayed a press

    log.clear();
    // With a delay of 30 ms and a sleep of 40 ms, the delay has passed by the time of the move. No
    // scripted platform is installed here, and the drag ends with 128, as the refused drop did.
    s->setDragDelay(30);
    press(405, UIA::ButtonKind::kPress);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    pane.mouseMove(430, 20, 0);
    EXPECT_EQ(log, (Log{"S:offer5,20", "S:ended128"}));
}

TEST_F(WidgetDragDropTest, APressThatMovesOnAWidgetThatIsNoSourceStaysAPress)
{
    UIA::installDragDropDelegate(std::make_unique<UIA::WindowingDragDropDelegate>());
    // A offers no drag, so a 20-pixel move keeps the press, and releasing over A clicks it.
    press(10, UIA::ButtonKind::kPress);
    pane.mouseMove(30, 20, 0);
    EXPECT_TRUE(pane.buttonHeld());
    press(30, UIA::ButtonKind::kRelease);
    EXPECT_EQ(log, (Log{"A:clicked"}));
}

TEST_F(WidgetDragDropTest, OnlyTheLeftButtonDragsASource)
{
    UIA::installDragDropDelegate(std::make_unique<UIA::WindowingDragDropDelegate>());
    // A right or middle press never asks S for an offer: the button stays held, and the release
    // adds nothing to the log.
    for (const std::int32_t button : {UIA::MouseButton::kRight, UIA::MouseButton::kMiddle}) {
        press(405, UIA::ButtonKind::kPress, button);
        pane.mouseMove(430, 20, 0);
        EXPECT_TRUE(pane.buttonHeld()) << button;
        press(430, UIA::ButtonKind::kRelease, button);
        EXPECT_TRUE(log.empty()) << button; // no offer asked for
    }
}

TEST_F(WidgetDragDropTest, ASourceTakenOutDuringItsDragLivesToHearTheResult)
{
    UIA::installDragDropDelegate(std::make_unique<UIA::WindowingDragDropDelegate>());
    // A source platform whose drag calls the given function and then returns copy.
    class Removing final : public UIA::DETAIL::DragSourcePlatform {
    public:
        explicit Removing(std::function<void()> f) : m_f(std::move(f)) {}
        UIA::DETAIL::tDragOutcome runDrag(const std::shared_ptr<UIA::DataObject>&, std::int32_t,
                                          const std::optional<UIA::tDragImage>&) override
        {
            m_f();
            return {kCopy, false};
        }
        std::function<void()> m_f;
    };
    std::weak_ptr<Spot> watch = s;
    // During the drag, S is removed from the tree and the test drops its own pointer. S still logs
    // ended1 for the copy, so it stays alive until dragEnded. Afterwards it is freed, and neither
    // the drag state nor the pane keeps it.
    UIA::DETAIL::installDragSourcePlatform(std::make_unique<Removing>([this] {
        root->removeChild(s.get());
        s.reset();
    }));
    press(405, UIA::ButtonKind::kPress);
    pane.mouseMove(420, 20, 0);
    EXPECT_EQ(log, (Log{"S:offer5,20", "S:ended1"}));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(UIA::DragState::instance().source(), nullptr);
    EXPECT_EQ(pane.pressed(), nullptr);
}

} // namespace
} // namespace VQ::VWL
