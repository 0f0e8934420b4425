// The window of a windowing pane: a drag event that a widget took is
// answered there; only one that no widget took goes on to the application.
#include "app/UiaTestSupport.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/DragDrop/DragRecord.h"
#include "VQ/UIA/DragDrop/DragState.h"
#include "VQ/UIA/DragDrop/DropEffect.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowCreateParams.h"
#include "VQ/VWL/Style/StyleSet.h"
#include "VQ/VWL/Widget/Bar.h"
#include "VQ/VWL/Widget/WindowingPane.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace VQ::VWL {
namespace {

// Records the code of every event forwarded to the application and returns false. The seen list
// therefore shows exactly which drag events got past the widgets.
class RecordingApplication final : public UIA::Application {
public:
    bool forwardEvent(int code, void*, UIA::WindowBase*) override
    {
        seen.push_back(code);
        return false;
    }
    std::vector<int> seen;
};

// Answers every drag with a copy effect, whereas the Bar around it refuses.
class Accepting final : public Widget {
protected:
    std::int32_t dragOver(const UIA::tDragRecord&) override { return UIA::DropEffect::kCopy; }
};

// DragState is a single shared instance, so this fixture clears the drag targets a test registered
// before the base teardown runs.
class PaneDragForwardingTest : public UIA::Test::DummyVideoTest {
protected:
    void TearDown() override
    {
        UIA::DragState::instance().clearTargets();
        UIA::Test::DummyVideoTest::TearDown();
    }
};

TEST_F(PaneDragForwardingTest, ADragAWidgetTookStaysWithTheWidget)
{
    auto& application = installApplication<RecordingApplication>();
    WindowingPane pane;
    pane.setStyleSet(std::make_shared<StyleSet>("test"));
    auto root = Bar::create();
    auto target = std::make_shared<Accepting>();
    pane.setRoot(root, "root");
    root->setSize(200, 100);
    root->addChild(target, "target");
    target->setSize(50, 50);
    pane.update();
    UIA::WindowCreateParams params;
    params.flags = UIA::CreateFlag::kSize | UIA::CreateFlag::kClientSize | UIA::CreateFlag::kTitle;
    params.rect = {0, 0, 200, 100};
    params.title = "drops";
    ASSERT_TRUE(pane.create(params));

    // Both points are at y 10. At x 10 the point lands on the 50 × 50 target; at x 150 it lands
    // only on the 200 × 100 bar.
    const struct {
        const char* what;
        std::int32_t x;
        bool taken;
    } cases[] = {{"over the accepting widget", 10, true}, {"over the bar, which refuses", 150, false}};
    for (const auto& c : cases) {
        application.seen.clear();
        UIA::tDragRecord record;
        record.x = c.x;
        record.y = 10;
        record.allowedEffects = UIA::DropEffect::kCopy;
        // sendEvent returns true when a widget took the query, and record.target then points to
        // that widget. Otherwise the target stays null and the application receives kDragQuery.
        EXPECT_EQ(pane.window()->sendEvent(UIA::EventCode::kDragQuery, &record), c.taken) << c.what;
        EXPECT_EQ(record.target, c.taken ? target.get() : nullptr) << c.what;
        EXPECT_EQ(application.seen, c.taken ? std::vector<int>{} : std::vector<int>{UIA::EventCode::kDragQuery})
            << c.what;
    }
}

} // namespace
} // namespace VQ::VWL
