// The drop-target and drag-source algorithms on a fake window: regions of
// the window act as targets, a scripted platform drives enter, over, leave
// and drop. Each case is a sequence of platform calls and the events and
// effects it must give.
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/EventTarget.h"
#include "VQ/UIA/DragDrop/DirectDataObject.h"
#include "VQ/UIA/DragDrop/DragSourcePlatform.h"
#include "VQ/UIA/DragDrop/DragState.h"
#include "VQ/UIA/DragDrop/DropEffect.h"
#include "VQ/UIA/DragDrop/DropSource.h"
#include "VQ/UIA/DragDrop/DropTargetCore.h"
#include "VQ/UIA/DragDrop/FileListClipBoardFormat.h"
#include "VQ/UIA/DragDrop/InternalClipBoardFormat.h"
#include "VQ/UIA/DragDrop/InternalFormatNames.h"
#include "VQ/UIA/DragDrop/InternalObjects.h"
#include "VQ/UIA/DragDrop/NOPDragDropDelegate.h"
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"
#include "VQ/UIA/DragDrop/WindowingDragDropDelegate.h"

#include "dragdrop/DragScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VQ::UIA {
namespace {

using Log = std::vector<std::string>;

// A region of the fake window: 100 pixels wide, at x = 100 * index.
class Region : public EventTarget {
public:
    // Accept names the region as the target with its effect. Refuse returns false and leaves the
    // record as it was. CandidatesOnly sets the candidates-only effect and names the region as the
    // only candidate, with no target.
    enum class eAnswer { Accept, Refuse, CandidatesOnly };

    Region(std::string name, Log& log, eAnswer answer, std::int32_t effect = DropEffect::kCopy)
        : m_name(std::move(name)), m_log(log), m_answer(answer), m_effect(effect)
    {
    }

    bool handleEvent(int code, void* data) override
    {
        // Each entry is name:code, with "(none)" when no data came, as in the A:1303(none) of a
        // leave out of the window; the case tables compare these lists exactly.
        m_log.push_back(m_name + ":" + std::to_string(code) + (data ? "" : "(none)"));
        if (code == EventCode::kDragQuery)
            return answer(*static_cast<tDragRecord*>(data));
        if (code == EventCode::kDragEnded)
            lastResult = *static_cast<std::int32_t*>(data);
        if (code == EventCode::kDrop)
            lastModifiers = static_cast<tDragRecord*>(data)->modifiers;
        return code != EventCode::kDragLeave;
    }
    // Notifications are logged apart from events, e.g. D:notify1300, so the tables can tell
    // candidates that were notified from targets that got events.
    void onNotify(int code, void*) override { m_log.push_back(m_name + ":notify" + std::to_string(code)); }

    // It is appended to the candidates after any answer that does not refuse, so a second object
    // takes part in the drag without being the target.
    EventTarget* listener = nullptr; // named beside itself as a candidate
    std::int32_t lastResult = -1;
    std::uint32_t lastModifiers = 0;

private:
    // A refusal returns before the listener is added, so a refusing region names no candidates at
    // all.
    bool answer(tDragRecord& record)
    {
        switch (m_answer) {
        case eAnswer::Accept:
            record.target = this;
            record.effect = m_effect;
            break;
        case eAnswer::Refuse:
            return false;
        case eAnswer::CandidatesOnly:
            record.effect = DropEffect::kCandidatesOnly;
            record.candidates = {this};
            break;
        }
        if (listener)
            record.candidates.push_back(listener);
        return true;
    }

    std::string m_name;
    Log& m_log;
    eAnswer m_answer;
    std::int32_t m_effect;
};

// The window's front object hands 1300 to the region under the point.
class FakeWindow : public EventTarget, public DETAIL::DropTargetHost {
public:
    bool handleEvent(int code, void* data) override
    {
        if (code != EventCode::kDragQuery)
            return false;
        auto* record = static_cast<tDragRecord*>(data);
        // The logical x picks the region: x 150 gives index 1, region B; a reset slot or an index
        // past the end answers false.
        const std::size_t index = static_cast<std::size_t>(record->x / 100);
        return index < regions.size() && regions[index] && regions[index]->sendEvent(code, data);
    }
    // Queries go to this object's own handleEvent, which forwards them to the region under the
    // point.
    EventTarget* front() override { return this; }
    // This is the window's identity for internal objects: the other-window test tags data with
    // &window to make it count as this window's own.
    std::uintptr_t windowWord() const override { return reinterpret_cast<std::uintptr_t>(this); }
    // The window's client area starts at (1000, 500) on the screen.
    tPoint screenToLogical(tPoint screen) const override { return {screen.x - 1000, screen.y - 500}; }

    // The regions are owned here, so clearing the vector or resetting a slot destroys a region in
    // the middle of a drag; null slots are skipped when routing.
    std::vector<std::unique_ptr<Region>> regions;
};

std::shared_ptr<DETAIL::DirectDataObject> textData()
{
    auto data = std::make_shared<DETAIL::DirectDataObject>();
    data->add(std::make_shared<TextClipBoardFormat>(u"hello"));
    return data;
}

using UIA::Test::tStep;

// runStep turns the step's x into the screen point (1000 + x, 520), which the window maps to
// logical (x, 20); copy and move are always allowed here.
std::int32_t run(DETAIL::DropTargetCore& core, const tStep& step, std::shared_ptr<DataObject> data)
{
    return UIA::Test::runStep(core, step, std::move(data), DropEffect::kCopy | DropEffect::kMove);
}

class DragDropTest : public ::testing::Test {
protected:
    // DragState, the drag source platform and the delegate are process-wide, so they are reset
    // after every test to keep one test's drag from reaching the next.
    void TearDown() override
    {
        DragState::instance().clearTargets();
        DETAIL::installDragSourcePlatform(nullptr);
        installDragDropDelegate(nullptr);
    }

    Region& addRegion(const std::string& name, Region::eAnswer answer, std::int32_t effect = DropEffect::kCopy)
    {
        window.regions.push_back(std::make_unique<Region>(name, log, answer, effect));
        return *window.regions.back();
    }

    Log log;
    FakeWindow window;
    DETAIL::DropTargetCore core{window};
};

// All cases share one core and one set of regions, so each sequence must end with no current
// target and the core out of its drag before the next case begins.
TEST_F(DragDropTest, EventSequencesGiveTheEventsAndEffectsOfTheProtocol)
{
    const struct {
        const char* what;
        std::vector<tStep> steps;
        Log events;
    } cases[] = {
        {"accept, move on, drop",
         {{'e', 10, 0, 1}, {'o', 20, 0, 1}, {'d', 20, 0, 1}},
         {"A:1300", "A:1300", "A:1301", "A:1303"}},
        {"from one target to another: the old one hears leave",
         {{'e', 10, 0, 1}, {'o', 150, 0, 2}, {'d', 150, 0, 2}},
         {"A:1300", "B:1300", "A:1303", "B:1301", "B:1303"}},
        {"a refusing target gets no drop",
         {{'e', 250, 0, 0}, {'d', 250, 0, 0}},
         {"C:1300"}},
        {"out of an accepting target onto a refusing one and back",
         {{'e', 10, 0, 1}, {'o', 250, 0, 0}, {'o', 10, 0, 1}, {'l'}},
         {"A:1300", "C:1300", "A:1303", "A:1300", "A:1303(none)"}},
        {"leaving the window",
         {{'e', 150, 0, 2}, {'l'}},
         {"B:1300", "B:1303(none)"}},
        {"candidates only: no drop, but positions keep coming and they hear the end",
         {{'e', 350, 0, DropEffect::kCandidatesOnly}, {'o', 360, 0, DropEffect::kCandidatesOnly}, {'d', 360, 0, 0}},
         {"D:1300", "D:1300", "D:notify1300", "D:1303", "D:notify1303"}},
    };
    // The regions span x 0-99 (A, copy), 100-199 (B, move), 200-299 (C, refuses) and 300-399 (D,
    // candidates only).
    addRegion("A", Region::eAnswer::Accept, DropEffect::kCopy);
    addRegion("B", Region::eAnswer::Accept, DropEffect::kMove);
    addRegion("C", Region::eAnswer::Refuse);
    addRegion("D", Region::eAnswer::CandidatesOnly);
    for (const auto& c : cases) {
        log.clear();
        // Each step's fourth value is the effect the core must answer: 0 over the refusing region
        // and at the candidates-only drop.
        UIA::Test::expectEffects(core, c.steps, textData(), DropEffect::kCopy | DropEffect::kMove, c.what);
        EXPECT_EQ(log, c.events) << c.what;
        EXPECT_EQ(DragState::instance().currentTarget(), nullptr) << c.what;
        EXPECT_FALSE(core.inDrag()) << c.what;
    }
}

// Each key bit adds one bit of the record's modifiers: Shift 0x10000000, Control 0x20000000, Alt
// 0x40000000, all three together 0x70000000; the mouse button adds none.
TEST_F(DragDropTest, KeyStateBecomesTheModifierMaskOfTheRecord)
{
    const struct {
        std::uint32_t keyState;
        std::uint32_t modifiers;
    } cases[] = {
        {DragKeyState::kLeftButton, 0},
        {DragKeyState::kShift, 0x10000000},
        {DragKeyState::kControl, 0x20000000},
        {DragKeyState::kAlt, 0x40000000},
        {DragKeyState::kShift | DragKeyState::kControl | DragKeyState::kAlt | DragKeyState::kLeftButton, 0x70000000},
    };
    Region& a = addRegion("A", Region::eAnswer::Accept);
    for (const auto& c : cases) {
        run(core, {'e', 10, c.keyState, 1}, textData());
        // The drop passes no data, so the core is expected to keep the object it was given at
        // enter.
        run(core, {'d', 10, c.keyState, 1}, nullptr);
        EXPECT_EQ(a.lastModifiers, c.modifiers) << c.keyState;
    }
}

TEST_F(DragDropTest, AnObjectFromAnotherWindowIsRefusedWithoutAsking)
{
    addRegion("A", Region::eAnswer::Accept);
    int otherWindow = 0;
    auto data = textData();
    // The object's third argument names the window it came from; &otherWindow is not this window,
    // so enter answers 0 before any region is queried and the log stays empty.
    data->add(std::make_shared<InternalClipBoardFormat>("test.dragdrop.object", &otherWindow, &otherWindow));
    EXPECT_EQ(run(core, {'e', 10}, data), 0);
    EXPECT_TRUE(log.empty());

    auto own = textData();
    own->add(std::make_shared<InternalClipBoardFormat>("test.dragdrop.object", &otherWindow, &window));
    EXPECT_EQ(run(core, {'e', 10}, own), DropEffect::kCopy);
    // Ends the accepted drag so that the core is idle again.
    core.dragLeave();
}

TEST_F(DragDropTest, ATargetDestroyedDuringTheDragHearsNothingMore)
{
    Region& a = addRegion("A", Region::eAnswer::Accept);
    Region& listener = addRegion("L", Region::eAnswer::Refuse);
    a.listener = &listener;
    EXPECT_EQ(run(core, {'e', 10}, textData()), 1);
    EXPECT_EQ(DragState::instance().currentTarget(), &a);
    // Destroying both regions alone must clear the drag state's target and its notified list, so
    // later events find no one to reach.
    window.regions.clear(); // both go while the drag runs
    EXPECT_EQ(DragState::instance().currentTarget(), nullptr);
    EXPECT_TRUE(DragState::instance().notified().empty());
    log.clear();
    // With the target gone, over and drop answer 0 and nothing is logged.
    EXPECT_EQ(run(core, {'o', 10}, nullptr), 0);
    EXPECT_EQ(run(core, {'d', 10}, nullptr), 0);
    EXPECT_TRUE(log.empty());
}

// Destroys the previous target while it is asked, as a widget might when
// the drag passes over it.
class SelfDestroyingWindow : public FakeWindow {
public:
    bool handleEvent(int code, void* data) override
    {
        // Resets region A whenever a query comes at x 100 or more, that is over B, before the
        // normal routing runs.
        if (code == EventCode::kDragQuery && static_cast<tDragRecord*>(data)->x >= 100)
            regions[0].reset();
        return FakeWindow::handleEvent(code, data);
    }
};

TEST_F(DragDropTest, APreviousTargetDestroyedWhileTheNextIsAskedGetsNoLeave)
{
    SelfDestroyingWindow host;
    host.regions.push_back(std::make_unique<Region>("A", log, Region::eAnswer::Accept));
    host.regions.push_back(std::make_unique<Region>("B", log, Region::eAnswer::Accept));
    DETAIL::DropTargetCore selfCore(host);
    // Calls the core directly with screen points: (1010, 500) is logical (10, 0), region A; (1150,
    // 500) is logical (150, 0), region B.
    selfCore.dragEnter(textData(), 0, {1010, 500}, 1);
    EXPECT_EQ(selfCore.dragOver(0, {1150, 500}, 1), 1);
    // A is destroyed while B is asked, so the log holds only the two queries and no leave for A.
    EXPECT_EQ(log, (Log{"A:1300", "B:1300"}));
    selfCore.dragLeave();
}

// The platform's drag loop, scripted against the fake window's target.

TEST_F(DragDropTest, AStartedDragReportsItsResultToTheSource)
{
    installDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
    addRegion("A", Region::eAnswer::Accept, DropEffect::kMove);
    addRegion("C", Region::eAnswer::Refuse);
    Region& source = addRegion("S", Region::eAnswer::Refuse);
    const struct {
        const char* what;
        std::vector<tStep> steps;
        bool escape;
        std::int32_t result;
    } cases[] = {
        {"dropped on an accepting target", {{'e', 10}, {'d', 10}}, false, DropEffect::kMove},
        {"dropped on a refusing target", {{'e', 150}, {'d', 150}}, false, DragResult::kNoDrop},
        {"Escape", {{'e', 10}}, true, DragResult::kCancelled},
    };
    DropSource dropSource(250);
    // The constructor's 250 is in milliseconds: the delay reads back as 250,000 microseconds.
    EXPECT_EQ(dropSource.dragDelayMicroseconds(), 250000);
    for (const auto& c : cases) {
        // A new scripted loop per case plays the steps against the same core; in the escape case
        // the loop ends with a leave and reports cancellation.
        DETAIL::installDragSourcePlatform(std::make_unique<UIA::Test::ScriptedDrag>(core, c.steps, c.escape, DropEffect::kCopy | DropEffect::kMove));
        log.clear();
        EXPECT_EQ(dropSource.beginDrag(source, textData(), DropEffect::kCopy | DropEffect::kMove), c.result)
            << c.what;
        EXPECT_EQ(source.lastResult, c.result) << c.what;
        // Whatever the outcome, the source's last event is the drag-ended one (1304), and
        // lastResult holds the same result that beginDrag returned.
        EXPECT_EQ(log.back(), "S:1304") << c.what;
        EXPECT_EQ(DragState::instance().source(), nullptr);
    }
}

TEST_F(DragDropTest, WithoutADelegateOrPlatformADragEndsWithoutADrop)
{
    Region& source = addRegion("S", Region::eAnswer::Refuse);
    DropSource dropSource;
    // With no delegate installed, the do-nothing one answers with no drop and sends no event.
    EXPECT_EQ(dropSource.beginDrag(source, textData(), 1), DragResult::kNoDrop); // do-nothing delegate
    EXPECT_TRUE(log.empty());
    installDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
    EXPECT_EQ(dropSource.beginDrag(source, textData(), 1), DragResult::kNoDrop);
    // With the windowing delegate but no drag source platform, the drag still ends without a drop
    // and the source hears the end.
    EXPECT_EQ(log, Log{"S:1304"});
}

struct Widgetish {
    int value = 7;
};

TEST_F(DragDropTest, DelegateReadsTextFilesAndOnlyLiveRegisteredObjects)
{
    WindowingDragDropDelegate delegate;
    auto data = std::make_shared<DETAIL::DirectDataObject>();
    data->add(std::make_shared<TextClipBoardFormat>(u"caf\u00E9"));
    data->add(std::make_shared<FileListClipBoardFormat>(std::vector<std::u16string>{u"/a", u"/b c"}));
    auto live = std::make_unique<Widgetish>();
    auto registration = InternalObjects::registerObject(live.get());
    data->add(std::make_shared<InternalClipBoardFormat>("test.widgetish", live.get(), &window));
    tDragRecord record;
    record.data = data;

    // The UTF-16 text comes out as UTF-8 bytes, and the file names come out as strings.
    EXPECT_EQ(delegate.text(record), "caf\xC3\xA9");
    EXPECT_EQ(delegate.fileList(record), (std::vector<std::string>{"/a", "/b c"}));
    // An object is found only under the name it was added with, as the type it was registered as,
    // and only while its registration lasts.
    EXPECT_EQ(delegate.internalObjectOf<Widgetish>(record, "test.widgetish"), live.get());
    EXPECT_EQ(delegate.internalObjectOf<int>(record, "test.widgetish"), nullptr) << "another type";
    EXPECT_EQ(delegate.internalObjectOf<Widgetish>(record, "test.other"), nullptr) << "another name";

    // The pointer stays valid; only the registration ends, and that alone makes the lookup fail.
    registration = {};
    EXPECT_EQ(delegate.internalObjectOf<Widgetish>(record, "test.widgetish"), nullptr) << "no longer registered";

    record.data = std::make_shared<DETAIL::DirectDataObject>();
    // An object with no formats gives no text and no file list, rather than empty values.
    EXPECT_EQ(delegate.text(record), std::nullopt);
    EXPECT_EQ(delegate.fileList(record), std::nullopt);
    EXPECT_EQ(delegate.internalFormatId("test.widgetish"), InternalFormatNames::idOf("test.widgetish"));
}

// Stands for another program's offer: it may hold any bytes at all.
class ForeignData final : public DataObject {
public:
    // The formats are the map's keys, listed in ascending id order, and each lookup returns a copy
    // of its block.
    explicit ForeignData(std::map<std::uint64_t, ByteBlock> blocks) : m_blocks(std::move(blocks)) {}
    std::vector<std::uint64_t> formats() const override
    {
        std::vector<std::uint64_t> ids;
        for (const auto& [id, block] : m_blocks)
            ids.push_back(id);
        return ids;
    }
    std::optional<ByteBlock> data(std::uint64_t id) const override
    {
        auto found = m_blocks.find(id);
        return found == m_blocks.end() ? std::nullopt : std::optional<ByteBlock>(found->second);
    }
    bool isForeign() const override { return true; }

private:
    std::map<std::uint64_t, ByteBlock> m_blocks;
};

// The bytes are a genuine export of a live, registered object, yet when carried by a foreign data
// object they name nothing.
TEST_F(DragDropTest, AnotherProgramsObjectWordsNameNoObject)
{
    WindowingDragDropDelegate delegate;
    Widgetish live;
    auto registration = InternalObjects::registerObject(&live);
    InternalClipBoardFormat format("test.widgetish", &live, &window);
    ByteBlock block;
    format.exportTo(block);
    tDragRecord record;
    record.data = std::make_shared<ForeignData>(std::map<std::uint64_t, ByteBlock>{{format.formatId(), block}});
    EXPECT_EQ(delegate.internalObjectOf<Widgetish>(record, "test.widgetish"), nullptr);

    // The first 8 bytes of the same export, in a direct object as raw data, also give no object.
    ByteBlock shortBlock(block.begin(), block.begin() + 8);
    auto direct = std::make_shared<DETAIL::DirectDataObject>();
    direct->add(std::make_shared<RawDataClipBoardFormat>(format.formatId(), shortBlock));
    record.data = direct;
    EXPECT_EQ(delegate.internalObjectOf<Widgetish>(record, "test.widgetish"), nullptr);
}

TEST_F(DragDropTest, InstallingNoDelegateInstallsTheDoNothingOne)
{
    // Installing nullptr replaces the windowing delegate with the do-nothing one instead of
    // leaving none.
    installDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
    EXPECT_NE(dynamic_cast<WindowingDragDropDelegate*>(&dragDropDelegate()), nullptr);
    installDragDropDelegate(nullptr);
    EXPECT_NE(dynamic_cast<NOPDragDropDelegate*>(&dragDropDelegate()), nullptr);
}

} // namespace
} // namespace VQ::UIA
