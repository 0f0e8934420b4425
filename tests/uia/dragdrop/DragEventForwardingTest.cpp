// A standalone window hands drag events (1300 to 1399) to the application
// with itself as the sender; the application brings the windowing delegate.
#include "app/UiaTestSupport.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/DragDrop/DragRecord.h"
#include "VQ/UIA/DragDrop/WindowingDragDropDelegate.h"
#include "VQ/UIA/Window/StandaloneWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace VQ::UIA {
namespace {

class RecordingApplication final : public Application {
public:
    // Records every forwarded code with its sender and answers true only to a query with data, so
    // the window's return value shows whether the application's answer is passed back.
    bool forwardEvent(int code, void* data, WindowBase* sender) override
    {
        seen.push_back({code, sender});
        return code == EventCode::kDragQuery && data;
    }
    struct tSeen {
        int code;
        WindowBase* sender;
    };
    std::vector<tSeen> seen;
};

class DragEventForwardingTest : public Test::DummyVideoTest {};

TEST_F(DragEventForwardingTest, DragCodesGoToTheApplicationWithTheWindowAsSender)
{
    auto& application = installApplication<RecordingApplication>();
    EXPECT_NE(dynamic_cast<WindowingDragDropDelegate*>(&dragDropDelegate()), nullptr);

    StandaloneWindow window;
    WindowCreateParams params;
    params.flags = CreateFlag::kSize | CreateFlag::kClientSize | CreateFlag::kTitle;
    params.options = CreateOption::kAcceptDrops;
    params.rect = {0, 0, 200, 100};
    params.title = "drops";
    ASSERT_TRUE(window.create(params));

    tDragRecord record;
    // Only 1300 to 1399 reach the application, with the window as sender; 1299 and 1400 do not,
    // and only the query (1300) gets a true answer.
    const struct {
        int code;
        bool forwarded;
        bool answer;
    } cases[] = {
        {1300, true, true}, {1301, true, false}, {1303, true, false}, {1304, true, false},
        {1399, true, false}, {1299, false, false}, {1400, false, false},
    };
    for (const auto& c : cases) {
        application.seen.clear();
        EXPECT_EQ(window.sendEvent(c.code, &record), c.answer) << c.code;
        ASSERT_EQ(application.seen.size(), c.forwarded ? 1u : 0u) << c.code;
        if (c.forwarded) {
            EXPECT_EQ(application.seen[0].code, c.code);
            EXPECT_EQ(application.seen[0].sender, &window);
        }
    }
    window.destroy();
}

} // namespace
} // namespace VQ::UIA
