// Stylesheet snippet, small tree, states in; the colour a widget paints with out.
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace VQ::VWL {
namespace {

using WidgetTest::SmallTree;

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// One matching case: a stylesheet snippet, the name of a SmallTree widget, space-separated states
// applied after restyle, an optional attribute, the paint slot to read, and the colour expected,
// where 0 means none picked.
struct tMatchCase {
    const char* name;
    const char* stylesheet;
    const char* widget;
    const char* states;
    // Set before restyle: "name=value" on the widget.
    const char* attribute;
    int slot;
    std::uint32_t expected;
};

// GoogleTest prints a parameter through this overload, so failures show the case name instead of
// raw bytes.
void PrintTo(const tMatchCase& c, std::ostream* os) { *os << c.name; }

class StyleMatching : public ::testing::TestWithParam<tMatchCase> {};

TEST_P(StyleMatching, PicksTheExpectedColour)
{
    const tMatchCase& c = GetParam();
    SmallTree tree(c.stylesheet);
    Widget& widget = tree.byName(c.widget);
    // An empty attribute string skips this step. The text is split at the first '=', and update()
    // restyles, because attribute changes take effect only on restyle while the states below are
    // applied afterwards.
    if (*c.attribute) {
        const std::string attribute = c.attribute;
        const auto eq = attribute.find('=');
        widget.setAttribute(attribute.substr(0, eq), attribute.substr(eq + 1));
        tree.pane.update();
    }
    tree.applyStates(widget, c.states);
    EXPECT_EQ(widget.pickedColor(c.slot), c.expected)
        << std::hex << "got 0x" << widget.pickedColor(c.slot) << " for " << c.stylesheet;
}

constexpr const char* kDefault = "";

// The default-stylesheet cases show that down wins over over: pressed and hovered gives the same
// colour as pressed alone.
INSTANTIATE_TEST_SUITE_P(DefaultStylesheet, StyleMatching, ::testing::Values(
    tMatchCase{"ButtonIdle", kDefault, "Action", "", "", PaintBackgroundColor, 0xFFC0C0C0},
    tMatchCase{"ButtonHovered", kDefault, "Action", "over", "", PaintBackgroundColor, 0xFFD0D0D0},
    tMatchCase{"ButtonPressedAway", kDefault, "Action", "down", "", PaintBackgroundColor, 0xFFB0B0B0},
    tMatchCase{"ButtonPressedAndHovered", kDefault, "Action", "down over", "", PaintBackgroundColor, 0xFFB0B0B0},
    tMatchCase{"Border", kDefault, "Caption", "", "", PaintBackgroundBorderColor, 0xFF808080},
    tMatchCase{"Foreground", kDefault, "Caption", "over", "", PaintForegroundColor, 0xFF000000},
    tMatchCase{"BarIdle", kDefault, "Panel", "", "", PaintBackgroundColor, 0xFF202020},
    // The state rules are more specific than the type rule.
    tMatchCase{"BarHovered", kDefault, "Other", "over", "", PaintBackgroundColor, 0xFFD0D0D0},
    tMatchCase{"NoSelectionColour", kDefault, "Action", "", "", PaintSelectionBackgroundColor, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// kSelectedFirst and kDownFirst hold the same two single-state rules in opposite order. With both
// states held, the rule written first wins the tie.
constexpr const char* kSelectedFirst =
    "* { background-color: #0000ff; }"
    "Button#Action:selected { background-color: #ff0000; }"
    "Button#Action:down { background-color: #00ff00; }";
constexpr const char* kDownFirst =
    "* { background-color: #0000ff; }"
    "Button#Action:down { background-color: #00ff00; }"
    "Button#Action:selected { background-color: #ff0000; }";
// selected:down carries two states, so it outranks either one-state rule whatever the order.
constexpr const char* kBoth =
    "Button#Action:selected { background-color: #ff0000; }"
    "Button#Action:down { background-color: #00ff00; }"
    "Button#Action:selected:down { background-color: #0000ff; }";

// IdBeatsStyleAndType shows an id selector outranking a two-part chain of style name plus type. A
// '!' in front of a state negates it, and a disabled parent makes !enabled hold.
INSTANTIATE_TEST_SUITE_P(Specificity, StyleMatching, ::testing::Values(
    tMatchCase{"TieFirstWins", kSelectedFirst, "Action", "selected down", "", PaintBackgroundColor, kRed},
    tMatchCase{"TieFirstWinsReversed", kDownFirst, "Action", "selected down", "", PaintBackgroundColor, kGreen},
    tMatchCase{"TieOnlyOneHolds", kSelectedFirst, "Action", "down", "", PaintBackgroundColor, kGreen},
    tMatchCase{"TwoStatesBeatOne", kBoth, "Action", "selected down", "", PaintBackgroundColor, kBlue},
    tMatchCase{"IdBeatsStyleAndType", "Bar.Main Button { background-color: #ff0000; } *#Action { background-color: #00ff00; }",
               "Action", "", "", PaintBackgroundColor, kGreen},
    tMatchCase{"NegatedState", "Button:!over { background-color: #ff0000; } Button { background-color: #00ff00; }",
               "Action", "over", "", PaintBackgroundColor, kGreen},
    tMatchCase{"EnabledState", "Button:!enabled { background-color: #ff0000; } Button { background-color: #00ff00; }",
               "Action", "parentDisabled", "", PaintBackgroundColor, kRed},
    tMatchCase{"FocusState", "Button:focus { background-color: #ff0000; } Button { background-color: #00ff00; }",
               "Action", "focus", "", PaintBackgroundColor, kRed},
    tMatchCase{"InputState", "Label:input { background-color: #ff0000; } Label { background-color: #00ff00; }",
               "Caption", "input", "", PaintBackgroundColor, kRed},
    tMatchCase{"NotInputWithoutIt", "Label:input { background-color: #ff0000; } Label { background-color: #00ff00; }",
               "Caption", "focus", "", PaintBackgroundColor, kGreen},
    // A state the library does not know never matches.
    tMatchCase{"UnknownState", "Button:hovered { background-color: #ff0000; } Button { background-color: #00ff00; }",
               "Action", "over", "", PaintBackgroundColor, kGreen}),
    [](const auto& info) { return std::string(info.param.name); });

// The operators tested are = for equal, ^= for prefix, $= for suffix, *= for contains and != for
// not equal. getClass, getId and getStyle are built-in attributes, but one the application sets
// under the same name replaces the built-in. isHorizontal exists only on bars and sliders and
// accepts yes as true.
INSTANTIATE_TEST_SUITE_P(Attributes, StyleMatching, ::testing::Values(
    tMatchCase{"Equal", "Bar#Panel[ background=ok ] { background-color: #ff0000; }", "Panel", "", "background=ok",
               PaintBackgroundColor, kRed},
    tMatchCase{"EqualOtherValue", "Bar#Panel[ background=ok ] { background-color: #ff0000; }", "Panel", "",
               "background=bad", PaintBackgroundColor, 0},
    tMatchCase{"EqualAbsent", "Bar#Panel[ background=ok ] { background-color: #ff0000; }", "Panel", "", "",
               PaintBackgroundColor, 0},
    tMatchCase{"Prefix", "*[state^=Upd] { background-color: #ff0000; }", "Caption", "", "state=Updating",
               PaintBackgroundColor, kRed},
    tMatchCase{"Suffix", "*[state$=ing] { background-color: #ff0000; }", "Caption", "", "state=Updating",
               PaintBackgroundColor, kRed},
    tMatchCase{"Contains", "*[state*=dat] { background-color: #ff0000; }", "Caption", "", "state=Updating",
               PaintBackgroundColor, kRed},
    tMatchCase{"NotEqualDiffers", "*[state!=Idle] { background-color: #ff0000; }", "Caption", "", "state=Updating",
               PaintBackgroundColor, kRed},
    tMatchCase{"NotEqualSame", "*[state!=Idle] { background-color: #ff0000; }", "Caption", "", "state=Idle",
               PaintBackgroundColor, 0},
    tMatchCase{"BuiltInClass", "*[getClass=Label] { background-color: #ff0000; }", "Caption", "", "",
               PaintBackgroundColor, kRed},
    tMatchCase{"BuiltInId", "*[getId^=Act] { background-color: #ff0000; }", "Action2", "", "",
               PaintBackgroundColor, kRed},
    tMatchCase{"BuiltInStyle", "*[getStyle=Main] { background-color: #ff0000; }", "Main", "", "",
               PaintBackgroundColor, kRed},
    tMatchCase{"ApplicationAttributeHidesBuiltIn", "*[getClass=Label] { background-color: #ff0000; }", "Caption", "",
               "getClass=Other", PaintBackgroundColor, 0},
    tMatchCase{"HorizontalBar", "Bar[isHorizontal=true] { background-color: #ff0000; }", "Panel", "", "",
               PaintBackgroundColor, kRed},
    tMatchCase{"VerticalBar", "Bar[isHorizontal=true] { background-color: #ff0000; }", "Other", "", "",
               PaintBackgroundColor, 0},
    tMatchCase{"VerticalBarYes", "Bar[isHorizontal=yes] { background-color: #ff0000; }", "Panel", "", "",
               PaintBackgroundColor, kRed},
    // Not a bar or slider: the attribute does not exist.
    tMatchCase{"HorizontalOnButton", "Button[isHorizontal=false] { background-color: #ff0000; }", "Action", "", "",
               PaintBackgroundColor, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain type must equal the whole type name, while a template type matches by its base name or
// by its exact form. A space means any ancestor and :: means the direct parent. A state on an
// ancestor entry is ignored. The value no picks nothing, and a value of the wrong kind is skipped
// so the next rule applies.
INSTANTIATE_TEST_SUITE_P(TypesAndAncestors, StyleMatching, ::testing::Values(
    tMatchCase{"TemplateTypeByBaseName", "tree { background-color: #ff0000; }", "Tree", "", "",
               PaintBackgroundColor, kRed},
    tMatchCase{"TemplateTypeExact", "tree<Bar> { background-color: #ff0000; }", "Tree", "", "",
               PaintBackgroundColor, kRed},
    tMatchCase{"TemplateTypeOther", "tree<Label> { background-color: #ff0000; }", "Tree", "", "",
               PaintBackgroundColor, 0},
    tMatchCase{"PlainTypeNotPrefix", "Butt { background-color: #ff0000; }", "Action", "", "",
               PaintBackgroundColor, 0},
    tMatchCase{"Descendant", "Bar.Main Button { background-color: #ff0000; }", "Action", "", "",
               PaintBackgroundColor, kRed},
    tMatchCase{"ChildOfParent", "Bar#Panel :: Button { background-color: #ff0000; }", "Action", "", "",
               PaintBackgroundColor, kRed},
    tMatchCase{"ChildNotOfGrandparent", "Bar.Main :: Button { background-color: #ff0000; }", "Action", "", "",
               PaintBackgroundColor, 0},
    tMatchCase{"AncestorMissing", "Bar#Other Label { background-color: #ff0000; }", "Caption", "", "",
               PaintBackgroundColor, 0},
    // A state written on an ancestor does not restrict the match.
    tMatchCase{"AncestorStateIgnored", "Bar#Panel:over Button { background-color: #ff0000; }", "Action", "", "",
               PaintBackgroundColor, kRed},
    tMatchCase{"NoIsNothing", "Button { background-color: no; }", "Action", "", "", PaintBackgroundColor, 0},
    tMatchCase{"WrongKindIgnored", "Button { background-color: 12; } * { background-color: #0000ff; }", "Action", "", "",
               PaintBackgroundColor, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

// The nearest match of the first ancestor entry fails the rest of the chain;
// the retry one level higher finds the chain.
TEST(StyleAncestorRetry, FirstEntryMatchesFurtherUp)
{
    // The ancestors of the button are inner (.Y), mid (.Y) and root (.X). The nearest .Y is inner,
    // whose parent mid is not .X, so the first attempt fails. The retry takes mid as the .Y, whose
    // parent root is .X, and the red rule matches. The .Q rule never matches.
    Pane pane;
    pane.setStyleSet(WidgetTest::styleSetFrom("*.X :: *.Y Button { background-color: #ff0000; }"
                                              "*.Q :: *.Y Button { background-color: #00ff00; }"));
    auto root = Bar::create();
    auto mid = Bar::create();
    auto inner = Bar::create();
    auto button = Button::create();
    root->setStyleName("X");
    mid->setStyleName("Y");
    inner->setStyleName("Y");
    root->addChild(mid, "mid");
    mid->addChild(inner, "inner");
    inner->addChild(button, "button");
    pane.setRoot(root, "root");
    pane.update();
    EXPECT_EQ(button->pickedColor(PaintBackgroundColor), kRed);

    // With the child relation on the first entry there is no retry.
    Pane second;
    // leaf's parent is middle, which has no style name. With :: as the first relation, the match
    // does not move on to outer, so nothing is picked.
    second.setStyleSet(WidgetTest::styleSetFrom("Bar.X :: Button { background-color: #ff0000; }"));
    auto outer = Bar::create();
    auto middle = Bar::create();
    auto leaf = Button::create();
    outer->setStyleName("X");
    outer->addChild(middle, "m");
    middle->addChild(leaf, "l");
    second.setRoot(outer, "o");
    second.update();
    EXPECT_EQ(leaf->pickedColor(PaintBackgroundColor), 0u);
}

// A kind that says it is dormant.
class SleepyLabel : public Label {
public:
    // The dormant state is read from this override, not from a setter.
    bool isDormant() const override { return true; }
};

TEST(StyleStatesOfKinds, DormantComesFromTheWidget)
{
    // The plain Label beside the dormant one shows that the :dormant rule depends on the widget's
    // own report.
    SmallTree tree("Label:dormant { background-color: #ff0000; } Label { background-color: #00ff00; }");
    auto sleepy = std::make_shared<SleepyLabel>();
    tree.panel->addChild(sleepy, "sleepy");
    tree.pane.update();
    EXPECT_EQ(sleepy->pickedColor(PaintBackgroundColor), kRed);
    EXPECT_EQ(tree.caption->pickedColor(PaintBackgroundColor), kGreen);
}

// Palette indices look the colour up on the pane's root.
TEST(StylePalette, ColourComesFromTheRoot)
{
    // The palette number on Action chooses colour 0 of palette 2 on the root at first, then colour
    // 3 after setPaletteColorNumber(3). Action2 asks for palette 5, which the root lacks, so it
    // keeps its own background colour.
    SmallTree tree("Button#Action { background-color: #00ff00; background-color-palette: 2; }"
                   "Bar.Main { palette2-color0: #ff0000; palette2-color3: #0000ff; }"
                   "Button#Action2 { background-color: #00ff00; background-color-palette: 5; }");
    EXPECT_EQ(tree.action->pickedColor(PaintBackgroundColor), kRed);
    tree.action->setPaletteColorNumber(3);
    EXPECT_EQ(tree.action->pickedColor(PaintBackgroundColor), kBlue);
    // A palette entry the root lacks: the slot's own colour.
    EXPECT_EQ(tree.action2->pickedColor(PaintBackgroundColor), kGreen);
}

// States change what is picked without a restyle.
TEST(StyleCandidates, StateChangesNeedNoRestyle)
{
    SmallTree tree(kDefault);
    // Hovering changes only the state, so the widget keeps its candidate colours and picks anew on
    // each read without being marked for restyle. Moving the hover to caption returns action to
    // its idle colour.
    ASSERT_FALSE(tree.action->needsRestyle());
    tree.hover(*tree.action);
    EXPECT_EQ(tree.action->pickedColor(PaintBackgroundColor), 0xFFD0D0D0u);
    EXPECT_FALSE(tree.action->needsRestyle());
    tree.hover(*tree.caption);
    EXPECT_EQ(tree.action->pickedColor(PaintBackgroundColor), 0xFFC0C0C0u);
    EXPECT_EQ(tree.caption->pickedColor(PaintBackgroundColor), 0xFFD0D0D0u);
}

} // namespace
} // namespace VQ::VWL
