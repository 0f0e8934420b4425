// The tree, the size clamp, restyle from rules and the update pass.
#include "WidgetTestSupport.h"

#include "VQ/VWL/Style/StyleErrorListeners.h"

#include <gtest/gtest.h>

namespace VQ::VWL {
namespace {

// One row of the clamp table. The same number is used as the bound on both axes, so each row
// checks width and height together.
struct tClampCase {
    std::int32_t minimum, maximum, requested, expected;
};

class SizeClamp : public ::testing::TestWithParam<tClampCase> {};

// The bounds are set before the size, so each row shows the clamp being applied when setSize is
// called. In row {40, 20, 30, 20} the bounds conflict: the request of 30 is below the minimum of
// 40, and the result is still 20, the maximum.
TEST_P(SizeClamp, WidthAndHeightAlike)
{
    const tClampCase& c = GetParam();
    auto label = Label::create();
    label->setMinimumSize(c.minimum, c.minimum);
    label->setMaximumSize(c.maximum, c.maximum);
    label->setSize(c.requested, c.requested);
    EXPECT_EQ(label->width(), c.expected);
    EXPECT_EQ(label->height(), c.expected);
}

// Row {10, 0, 3, 10} raises 3 to the minimum of 10 with no maximum set. Row {10, 50, 80, 50}
// lowers 80 to 50. The last row ends a negative request at 0, even with no minimum.
INSTANTIATE_TEST_SUITE_P(Table, SizeClamp, ::testing::Values(
    tClampCase{0, 0, 5000, 5000},  // a maximum of 0 never limits
    tClampCase{10, 0, 3, 10},
    tClampCase{10, 50, 30, 30},
    tClampCase{10, 50, 80, 50},
    tClampCase{40, 20, 30, 20},    // a maximum below the minimum wins
    tClampCase{0, 0, -7, 0}));

// The tree is built as the chain a → b → c. Each refused addChild returns false and leaves the
// tree as it was, which is why a still has no parent afterwards.
TEST(WidgetTree, RefusesCyclesAndMovesChildrenBetweenParents)
{
    auto a = Bar::create();
    auto b = Bar::create();
    auto c = Label::create();
    EXPECT_FALSE(a->addChild(a, "self"));
    ASSERT_TRUE(a->addChild(b, "b"));
    ASSERT_TRUE(b->addChild(c, "c"));
    // a is already b's parent, so making it b's child would close a loop.
    EXPECT_FALSE(b->addChild(a, "grandparent"));
    EXPECT_FALSE(c->addChild(a, "root"));
    EXPECT_EQ(a->parent(), nullptr);
    // Adding to another parent detaches it from the first.
    ASSERT_TRUE(a->addChild(c, "moved"));
    EXPECT_EQ(c->parent(), a.get());
    EXPECT_TRUE(b->children().empty());
    EXPECT_EQ(c->id().text(), "moved");
    // After the move, a holds b and c, which gives a count of 2.
    EXPECT_EQ(a->children().size(), 2u);
}

// A style name that matches no rule resets both the size and the minimum to 18 straight away,
// before any update. The later update keeps 18 because "Nothing" matches no rule.
TEST(WidgetTree, StyleNameResetsToEighteenUntilRulesApply)
{
    WidgetTest::SmallTree tree("Label.Wide { width: 120; height: 30; } Label.Placed { x: 5; y: 6; z-index: 2; }");
    Label& label = *tree.caption;
    label.setSize(60, 60);
    label.setStyleName("Nothing");
    EXPECT_EQ(label.width(), 18);
    EXPECT_EQ(label.minWidth(), 18);
    tree.pane.update();
    EXPECT_EQ(label.width(), 18);
    EXPECT_EQ(label.height(), 18);
    // The flag is cleared before "Wide" so that the check after it shows that a rule without x or
    // y leaves the flag unset. "Placed" does give x and y, and that sets the flag.
    label.setExplicitlyPositioned(false);
    label.setStyleName("Wide");
    tree.pane.update();
    EXPECT_EQ(label.width(), 120);
    EXPECT_EQ(label.height(), 30);
    EXPECT_FALSE(label.isExplicitlyPositioned());
    label.setStyleName("Placed");
    tree.pane.update();
    EXPECT_TRUE(label.isExplicitlyPositioned());
    EXPECT_EQ(label.x(), 5);
    EXPECT_EQ(label.y(), 6);
    EXPECT_EQ(label.zIndex(), 2);
    // With z-index 2, the label sorts last among the panel's children.
    EXPECT_EQ(tree.panel->zSortedChildren().back(), &label);
}

TEST(WidgetTree, AttributeChangeRestylesOnlyWhenTheValueChanges)
{
    WidgetTest::SmallTree tree("Label[state=busy] { width: 77; }");
    tree.caption->setAttribute("state", "idle");
    // The value changed, so the label is marked for restyle. "idle" does not match [state=busy],
    // so the width stays at 18.
    EXPECT_TRUE(tree.caption->needsRestyle());
    tree.pane.update();
    EXPECT_EQ(tree.caption->width(), 18);
    tree.caption->setAttribute("state", "idle");
    // The update has cleared the mark, and setting the same value again does not set it.
    EXPECT_FALSE(tree.caption->needsRestyle());
    tree.caption->setAttribute("state", "busy");
    tree.pane.update();
    EXPECT_EQ(tree.caption->width(), 77);
}

TEST(WidgetTree, AbsolutePositionsFollowParentsAndMargins)
{
    WidgetTest::SmallTree tree("Bar#Panel { margin: 4; margin-left: 7; }");
    tree.panel->setMargin({7, 4, 4, 4});
    tree.panel->setPosition(20, 30);
    tree.pane.update();
    // x is 20 (panel) + 7 (left margin) + 10 = 37. y is 30 + 4 (top margin) + 10 = 44.
    EXPECT_EQ(tree.action->absoluteX(), 20 + 7 + 10);
    EXPECT_EQ(tree.action->absoluteY(), 30 + 4 + 10);
}

// update() returns the number of passes it ran, and it stops at kMaxUpdatePasses. Once it stops,
// needsLayout() is false even though the delegate would ask for more.
TEST(UpdatePass, StopsAfterFivePassesWhenSizesKeepChanging)
{
    Pane pane;
    auto root = Bar::create();
    auto child = Label::create();
    root->addChild(child, "child");
    // Each pass the child grows, which asks for another pass.
    child->setAfterLayoutDelegate([](Widget& w) { w.setWidth(w.width() + 1); });
    pane.setRoot(root, "root");
    EXPECT_EQ(pane.update(), Pane::kMaxUpdatePasses);
    EXPECT_FALSE(pane.needsLayout());
    // The next change starts a new run.
    child->setSize(200, 20);
    EXPECT_EQ(pane.update(), Pane::kMaxUpdatePasses);

    // A stable tree settles in one pass.
    child->setAfterLayoutDelegate({});
    child->setSize(10, 10);
    // With the delegate gone, the tree settles in a single pass. A second update with nothing
    // marked runs zero passes.
    EXPECT_EQ(pane.update(), 1);
    EXPECT_EQ(pane.update(), 0);
}

// After-layout delegates run from the leaf upwards: b, then a, then root. By the time they run,
// the leaf is styled and realized.
TEST(UpdatePass, HooksRunParentsFirstAfterLayoutChildrenLast)
{
    Pane pane;
    auto root = Bar::create();
    auto a = Bar::create();
    auto b = Label::create();
    root->addChild(a, "a");
    a->addChild(b, "b");
    std::string order;
    root->setAfterLayoutDelegate([&](Widget&) { order += "root "; });
    a->setAfterLayoutDelegate([&](Widget&) { order += "a "; });
    b->setAfterLayoutDelegate([&](Widget&) { order += "b "; });
    pane.setRoot(root, "root");
    pane.update();
    EXPECT_EQ(order, "b a root ");
    EXPECT_TRUE(b->isStyled());
    EXPECT_TRUE(b->isRealized());
}

TEST(UpdatePass, LoadingAStyleSetRestylesItsWidgets)
{
    auto set = WidgetTest::styleSetFrom("Label { width: 40; }");
    WidgetTest::SmallTree tree("");
    tree.pane.setStyleSet(set);
    tree.pane.update();
    EXPECT_EQ(tree.caption->width(), 40);
    // Calling loadString on a set the pane already uses marks its widgets for restyle, so the next
    // update changes the width from 40 to 90.
    ASSERT_TRUE(set->loadString("Label { width: 90; }"));
    tree.pane.update();
    EXPECT_EQ(tree.caption->width(), 90);
}

// The panel's rule gives a height, and the panel is also given a breadth function. The listener
// collects each style error that is reported while it is in scope.
TEST(BarRestyle, WarnsWhenABreadthFunctionMeetsAGivenBreadth)
{
    std::vector<std::string> messages;
    ScopedStyleErrorListener listener([&](const std::string& text) { messages.push_back(text); });
    WidgetTest::SmallTree tree("Bar#Panel { height: 40; spacing: 6; }");
    tree.panel->setBreadthFunction(&Bar::standardBreadth);
    // Forcing a restyle makes the rule and the breadth function meet on the next update. The
    // warning is reported, yet the rule's spacing of 6 is still applied.
    tree.panel->markForRestyle();
    tree.pane.update();
    EXPECT_EQ(tree.panel->spacing(), 6);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("Layout contradiction - height of Bar Panel is given at line "
                                   "(StyleParser2::processString):1 of the stylesheet but also computed "
                                   "automatically by styleBreadthXXX!!!"),
              std::string::npos)
        << messages.back();
}

// The observer hears only what happens between add and remove. The style name "T", set after
// remove, adds nothing, so exactly two events are recorded.
TEST(WidgetObserverList, ToldOfChildrenAndStyleNames)
{
    std::vector<int> events;
    const auto id = WidgetObservers::add([&](Widget&, int event) { events.push_back(event); });
    auto bar = Bar::create();
    bar->addChild(Label::create(), "x");
    bar->setStyleName("S");
    WidgetObservers::remove(id);
    bar->setStyleName("T");
    EXPECT_EQ(events, (std::vector<int>{WidgetObservers::ChildAdded, WidgetObservers::StyleNameSet}));
}

} // namespace
} // namespace VQ::VWL
