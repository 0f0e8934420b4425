// Declarations of one rule combined into fonts, pictures and displacements;
// the typed getters and the margin group.
#include "WidgetTestSupport.h"

#include "VQ/UIA/Font/Font.h"
#include "VQ/VWL/Style/StyleParser2.h"
#include "VQ/VWL/Widget/Slider.h"

#include <gtest/gtest.h>

namespace VQ::VWL {
namespace {

// One parameter case: declarations are wrapped in a Label rule, and expected is the
// FontDescription that rule should produce.
struct tFontCase {
    const char* declarations;
    // Empty name with id -1: no derived font expected.
    FontDescription expected;
};

class DerivedFont : public ::testing::TestWithParam<tFontCase> {};

TEST_P(DerivedFont, DescriptionFromTheRule)
{
    const tFontCase& c = GetParam();
    std::vector<FontDescription> seen;
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString((std::string("Label { ") + c.declarations + " }").c_str()));
    StyleSet set;
    // The callback is the font maker build() calls for each derived description; seen records
    // every call, and the returned Font is built from only the size and flags.
    set.build(parser.rules(), [&](const FontDescription& d) {
        seen.push_back(d);
        return std::make_shared<UIA::Font>(0, float(d.size), d.flags);
    });
    // A negative resourceId marks the cases that must derive nothing: the maker is never called
    // and no font entry exists.
    if (c.expected.resourceId < 0) {
        EXPECT_TRUE(seen.empty());
        EXPECT_TRUE(set.entries(InternedName("font")).empty());
        return;
    }
    // One rule yields at most one font, so exactly one call is expected whatever number of font
    // declarations it holds.
    ASSERT_EQ(seen.size(), 1u) << c.declarations;
    EXPECT_EQ(seen[0].name, c.expected.name);
    EXPECT_EQ(seen[0].resourceId, c.expected.resourceId);
    EXPECT_EQ(seen[0].size, c.expected.size);
    EXPECT_EQ(seen[0].flags, c.expected.flags);
    EXPECT_EQ(set.entries(InternedName("font")).size(), 1u);
}

constexpr std::uint32_t kHint = UIA::Font::FlagHinting;

// As the cases show, a derived font defaults to id 1, size 12 and hinting on. A rule whose font
// declarations only restate a default size derives nothing: font-size: 12 alone gives no font,
// while 13 does. A repeated declaration takes the later value, so font-size 9 then 11 gives 11.
INSTANTIATE_TEST_SUITE_P(Fonts, DerivedFont, ::testing::Values(
    tFontCase{"color: #ffffff;", {"", -1, 0, 0}},
    tFontCase{"font-size: 12;", {"", -1, 0, 0}},
    tFontCase{"font-size: 13;", {"", 1, 13, kHint}},
    tFontCase{"font-size: 14px;", {"", 1, 14, kHint}},
    // A float size is not usable; the rest still counts.
    tFontCase{"font-size: 14.5; font-style: bold;", {"", 1, 12, kHint | UIA::Font::FlagBold}},
    tFontCase{"font-style: bold; font-style: underline;", {"", 1, 12, kHint | 1 | 4}},
    tFontCase{"font-hinting: false;", {"", 1, 12, 0}},
    tFontCase{"font-resid: 3; font-size: 20;", {"", 3, 20, kHint}},
    // A named font file without an id is that file, not the id-1 face.
    tFontCase{"font-name: url(\"ravev.ode\"); font-size: 13;", {"ravev.ode", 0, 13, kHint}},
    tFontCase{"font-name: url(\"a.ttf\"); font-resid: 2;", {"a.ttf", 2, 12, kHint}},
    tFontCase{"font-size: 9; font-size: 11;", {"", 1, 11, kHint}},
    tFontCase{"font-family: Sans;", {"Sans", 1, 12, kHint | UIA::Font::FlagNamedByFamily}}));

// image and dye-mask declarations become lazy pictures. fixed-top or fixed-bottom turns on
// top-bottom slicing, fixed-left turns on left-right slicing, and fixed: 5 sets all four margins.
// relative-left and foreground-relative-top become picture and text displacement points.
TEST(DerivedPicture, RequestFromImageAnimationsAndBorders)
{
    StyleSet set;
    ASSERT_TRUE(set.loadString("Bar { image: url(\"a/b.png\"); animations: 12; fixed-top: 3; fixed-left: 4; }"
                               "Label { image: url(\"c.png\"); fixed: 5; animations: 0; }"
                               "Button { dye-mask: url(\"m.png\"); dye-mask-animations: 2; fixed-bottom: 7; }"
                               "Slider { relative-left: 3; foreground-relative-top: -2px; }"));
    const auto& pictures = set.entries(InternedName("picture"));
    // Only Bar and Label give "picture" entries; Button's dye mask is kept under its own name.
    ASSERT_EQ(pictures.size(), 2u);
    const auto& bar = std::get<LazyPicture>(pictures[0].value.value);
    EXPECT_EQ(bar.name(), "a/b.png");
    EXPECT_EQ(bar.request().frameCount, 12);
    EXPECT_TRUE(bar.request().topBottomSlicing);
    EXPECT_TRUE(bar.request().leftRightSlicing);
    EXPECT_EQ(bar.request().marginTop, 3);
    EXPECT_EQ(bar.request().marginBottom, 0);
    EXPECT_EQ(bar.request().marginLeft, 4);
    const auto& label = std::get<LazyPicture>(pictures[1].value.value);
    EXPECT_EQ(label.request().frameCount, 0);
    EXPECT_EQ(label.request().marginRight, 5);
    EXPECT_EQ(label.request().marginBottom, 5);

    const auto& masks = set.entries(InternedName("dye-mask-picture"));
    ASSERT_EQ(masks.size(), 1u);
    const auto& mask = std::get<LazyPicture>(masks[0].value.value);
    EXPECT_EQ(mask.request().frameCount, 2);
    EXPECT_TRUE(mask.request().topBottomSlicing);
    EXPECT_FALSE(mask.request().leftRightSlicing);

    const auto& shifts = set.entries(InternedName("picture-displacement"));
    ASSERT_EQ(shifts.size(), 1u);
    EXPECT_EQ(std::get<PropertyValue::tPoint>(shifts[0].value.value), (PropertyValue::tPoint{3, 0}));
    const auto& text = set.entries(InternedName("text-displacement"));
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(std::get<PropertyValue::tPoint>(text[0].value.value), (PropertyValue::tPoint{0, -2}));
}

TEST(StyleIndex, OrderedBySpecificityStableOnTies)
{
    StyleSet set;
    ASSERT_TRUE(set.loadString("* { x: 1; } Bar { x: 2; } Bar#a { x: 3; } Button { x: 4; } *:over { x: 5; }"
                               "Bar.s Label { x: 6; }"));
    std::vector<int> order;
    for (const auto& entry : set.entries(InternedName("x")))
        order.push_back(std::get<std::int32_t>(entry.value.value));
    // More specific rules come first: the id rule (3), then the two-part selector (6), then the
    // state rule (5). Bar (2) and Button (4) tie on specificity and keep source order, and * (1)
    // comes last.
    EXPECT_EQ(order, (std::vector<int>{3, 6, 5, 2, 4, 1}));
    // A reload drops every earlier rule and tells the panes.
    const auto before = set.generation();
    ASSERT_TRUE(set.loadString("Label { y: 1; }"));
    EXPECT_TRUE(set.entries(InternedName("x")).empty());
    EXPECT_GT(set.generation(), before);
}

TEST(StyleGetters, KindsNoAndMarginGroup)
{
    WidgetTest::SmallTree tree("Label { min-width: 2.5; max-width: no; width: 30; picture-includes-margin: no;"
                               " margin: 4; margin-left: 7; outer-margin-top: 3; line-spacing: #ff0000; }");
    Label& label = *tree.caption;
    // The int getter returns the default for a value of another kind (2.5, a colour) and for an
    // absent name, but 0 for the word no.
    EXPECT_EQ(label.styleInt(InternedName("min-width"), 11), 11);
    EXPECT_EQ(label.styleInt(InternedName("max-width"), 11), 0);
    EXPECT_EQ(label.styleInt(InternedName("width"), 11), 30);
    EXPECT_EQ(label.styleInt(InternedName("line-spacing"), 11), 11);
    EXPECT_EQ(label.styleInt(InternedName("height"), 11), 11);
    EXPECT_FALSE(label.styleBool(InternedName("picture-includes-margin"), true));
    // The colour getter reads #ff0000 with full alpha added, giving 0xFFFF0000.
    EXPECT_EQ(label.styleColor(InternedName("line-spacing"), 1u), 0xFFFF0000u);
    // margin fills all four sides and margin-left then replaces the first field (left). For
    // outer-margin, only top is set, so of the defaults {1,2,3,4} only the second field becomes 3.
    EXPECT_EQ(label.styleMargins("margin", {1, 1, 1, 1}), (Margins{7, 4, 4, 4}));
    EXPECT_EQ(label.styleMargins("outer-margin", {1, 2, 3, 4}), (Margins{1, 3, 3, 4}));
    // Restyle applied them.
    EXPECT_EQ(label.margin(), (Margins{7, 4, 4, 4}));
    EXPECT_EQ(label.width(), 30);
}

TEST(StyleBuiltIns, SliderReportsItsHorizontalFlag)
{
    Pane pane;
    pane.setStyleSet(WidgetTest::styleSetFrom("Slider[isHorizontal=false] { background-color: #ff0000; }"
                                              "Slider { background-color: #00ff00; }"));
    auto root = Bar::create();
    auto slider = Slider::create(false);
    root->addChild(slider, "s");
    pane.setRoot(root, "r");
    // update() restyles the tree. The slider starts vertical, so the isHorizontal=false rule gives
    // red; after setHorizontal(true) a second update makes only the plain Slider rule match.
    pane.update();
    EXPECT_EQ(slider->pickedColor(PaintBackgroundColor), 0xFFFF0000u);
    slider->setHorizontal(true);
    pane.update();
    EXPECT_EQ(slider->pickedColor(PaintBackgroundColor), 0xFF00FF00u);
    EXPECT_EQ(slider->typeName().text(), "Slider");
}

} // namespace
} // namespace VQ::VWL
