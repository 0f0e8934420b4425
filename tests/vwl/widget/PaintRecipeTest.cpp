// What widgets paint from their style at scales 1, 1.5 and 2: palette
// colours, pictures moved by their displacement and clipped to the widget,
// lazy pictures resolved at the canvas scale, the dye-mask layer; the pane's
// pass 2 (floating widgets only).
#include "FixturePictures.h"
#include "WidgetTestSupport.h"

#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Widget/BackgroundDrawingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VQ::VWL {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

struct tProbe {
    std::int32_t x, y;          // design pixel
    std::uint32_t atScaleOne;   // its colour at scale 1
    std::uint32_t atOtherScale; // and at 1.5 and 2
};

struct tRecipeCase {
    const char* name;
    const char* rules; // for Label#W, which sits at (20, 10) in the black 200 x 100 Bar#R
    const char* rootRules;
    std::vector<tProbe> probes;
};

class PaintRecipe : public WidgetTest::PictureLibraryTest,
                    public ::testing::WithParamInterface<std::tuple<tRecipeCase, float>> {};

TEST_P(PaintRecipe, ColoursAtTheProbes)
{
    const auto& [c, scale] = GetParam();
    Pane pane;
    pane.setScale(scale);
    pane.setStyleSet(WidgetTest::styleSetFrom(std::string("Bar#R { width: 200; height: 100; background-color: #000000; ") +
                                              c.rootRules + " } Label#W { x: 20; y: 10; " + c.rules + " }"));
    WidgetPtr root = WidgetTest::treeInPane(pane, "Bar R dir=1\n  Label W\n");
    pane.update();
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(std::int32_t(std::lround(200 * scale)), std::int32_t(std::lround(100 * scale))));
    pane.paint(picture);
    for (const tProbe& p : c.probes) {
        // The middle of the design pixel.
        const auto device = [scale](std::int32_t v) { return std::int32_t((v + 0.5) * scale); };
        EXPECT_EQ(picture.pixel(device(p.x), device(p.y)), scale == 1.0f ? p.atScaleOne : p.atOtherScale)
            << c.name << " at " << p.x << "," << p.y << " scale " << scale << std::hex;
    }
}

const tRecipeCase kRecipes[] = {
    {"PaletteColourFromTheRoot", "width: 60; height: 30; background-color: rgb(9, 9, 9); background-color-palette: 1;",
     "palette1-color0: rgb(1, 2, 3);",
     {{30, 20, 0xFF010203u, 0xFF010203u}, {19, 20, kBlack, kBlack}, {80, 20, kBlack, kBlack}}},
    {"PaletteMissingKeepsTheSlotsColour",
     "width: 60; height: 30; background-color: rgb(9, 9, 9); background-color-palette: 2;",
     "palette1-color0: rgb(1, 2, 3);", {{30, 20, 0xFF090909u, 0xFF090909u}}},
    // Frame 2 (blue) of 12 x 10, moved by (5, 3) and cut at the widget's
    // own 12 x 10 rectangle.
    {"PictureDisplacementClippedToTheWidget",
     "image: url(\"frames.png\"); animations: 3; animation-index: 2; relative-left: 5; relative-top: 3; "
     "background-color: no; background-border-color: no;",
     "",
     {{26, 14, 0xFF0000FFu, 0xFF0000FFu},
      {31, 19, 0xFF0000FFu, 0xFF0000FFu},
      {24, 12, kBlack, kBlack},
      {33, 14, kBlack, kBlack},
      {26, 21, kBlack, kBlack}}},
    // wide.png at scale 1, its @2x variant at the others; plain.png has none
    // and is scaled from its own pixels.
    {"LazyPictureAtTheCanvasScale", "image: url(\"wide.png\"); background-color: no; background-border-color: no;", "",
     {{21, 11, 0xFFC86432u, 0xFF3264C8u}, {59, 17, 0xFFC86432u, 0xFF3264C8u}, {61, 11, kBlack, kBlack}}},
    {"LazyPictureScaledWithoutAVariant", "image: url(\"plain.png\"); background-color: no; background-border-color: no;",
     "", {{21, 11, 0xFF0A141Eu, 0xFF0A141Eu}, {29, 15, 0xFF0A141Eu, 0xFF0A141Eu}, {30, 11, kBlack, kBlack}}},
    // The mask's alpha is opaque everywhere: the dye covers its 10 x 6.
    {"DyeMaskTintsWithTheDyeColour",
     "width: 30; height: 20; dye-mask: url(\"plain.png\"); dye-color: rgb(0, 200, 0); background-color: no; "
     "background-border-color: no;",
     "", {{21, 11, 0xFF00C800u, 0xFF00C800u}, {29, 15, 0xFF00C800u, 0xFF00C800u}, {31, 11, kBlack, kBlack}}},
};

INSTANTIATE_TEST_SUITE_P(Table, PaintRecipe, ::testing::Combine(::testing::ValuesIn(kRecipes),
                                                                 ::testing::Values(1.0f, 1.5f, 2.0f)),
                         [](const auto& info) {
                             const float scale = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_x" +
                                    std::to_string(int(scale * 10));
                         });

// Pass 1 paints the tree, pass 2 only the floating widgets (and records the
// canvas scale in the pane), pass 3 both.
TEST(PaintPasses, FloatingWidgetsOnlyInPassesTwoAndThree)
{
    Pane pane;
    pane.setStyleSet(WidgetTest::styleSetFrom("Bar#R { width: 40; height: 20; background-color: rgb(0, 0, 200); }"
                                              "Bar.F { x: 10; y: 5; width: 10; height: 10; "
                                              "background-color: rgb(200, 0, 0); background-border-color: no; }"));
    WidgetTest::treeInPane(pane, "Bar R\n");
    auto floating = Bar::create();
    floating->setStyleName("F");
    pane.addFloating(floating);
    pane.update();
    ASSERT_TRUE(floating->isRealized());
    const std::vector<Rect> all{{0, 0, 40, 20}};
    for (int pass : {1, 2, 3}) {
        UIA::Picture picture;
        ASSERT_TRUE(picture.resize(80, 40));
        picture.fillAll(0xFF00FF00u);
        BackgroundDrawingCanvas canvas(picture, 2.0f);
        pane.paint(canvas, all, pass);
        const std::uint32_t tree = picture.pixel(1, 1), inFloating = picture.pixel(30, 15);
        EXPECT_EQ(tree, pass == 2 ? 0xFF00FF00u : 0xFF0000C8u) << "pass " << pass;
        EXPECT_EQ(inFloating, pass == 1 ? 0xFF0000C8u : 0xFFC80000u) << "pass " << pass;
        if (pass == 2) {
            EXPECT_EQ(pane.scale(), 2.0f);
        }
    }
}

} // namespace
} // namespace VQ::VWL
