// The resource manager over the embedded resources: streams, messages,
// stylesheet selection, fonts, pictures at scales and their sizing of widgets.
#include "FixturePictures.h"
#include "WidgetTestSupport.h"

#include "VQ/GP/ResourceRegistry.h"
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/Font/Font.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleErrorListeners.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace VQ::VWL {
namespace {

// Adds two stylesheets to the registry once per suite and collects every style message a test
// produces.
class ResourceManager : public WidgetTest::PictureLibraryTest {
protected:
    static void SetUpTestSuite()
    {
        PictureLibraryTest::SetUpTestSuite();
        // The imported file is found by its name through the manager, which gives the importing
        // stylesheet two width rules in all.
        static const char kImporting[] = "@import url(\"imported.txt\");\nLabel { width: 33; }\n";
        static const char kImported[] = "Button { width: 44; }\n";
        // sizeof minus 1 leaves out the terminating null of each literal.
        GP::ResourceRegistry::instance().add("STYLESHEET", "importing.txt", kImporting, sizeof kImporting - 1);
        GP::ResourceRegistry::instance().add("STYLESHEET", "imported.txt", kImported, sizeof kImported - 1);
    }
    void SetUp() override
    {
        PictureLibraryTest::SetUp();
        manager = ManagerContainer::instance();
    }

    std::vector<std::string> messages;
    // Declared after messages, so the vector exists while the listener can call into it and
    // outlives it on destruction.
    ScopedStyleErrorListener listener{[this](const std::string& text) { messages.push_back(text); }};
    ManagerContainer* manager = nullptr;
};

// Names match whatever their case ("Frames.PNG", "Ravev.Ode"). The last argument decides whether a
// failure is reported.
TEST_F(ResourceManager, EmbeddedStreamsByAnyCaseAndMessagesOnlyWhenAsked)
{
    EXPECT_NE(manager->getResourceStream("firmwareupdaterstyles.txt", ManagerContainer::KindStylesheets, true), nullptr);
    EXPECT_NE(manager->getResourceStream("Frames.PNG", ManagerContainer::KindPictures, true), nullptr);
    EXPECT_NE(manager->getResourceStream("Ravev.Ode", ManagerContainer::KindFonts, true), nullptr);
    EXPECT_EQ(manager->sourceMode(), ManagerContainer::SourceEmbedded);
    EXPECT_TRUE(messages.empty());
    // The kind's type decides: a picture is no stylesheet.
    EXPECT_EQ(manager->getResourceStream("frames.png", ManagerContainer::KindStylesheets, false), nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(manager->getResourceStream("nope.png", ManagerContainer::KindPictures, true), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "VWL::ManagerContainer::getStreamFromGPResources - can't load linked resource nope.png");
    // Kind 7 also yields no stream, and no second message is added even though one was asked for.
    EXPECT_EQ(manager->getResourceStream("nope.png", 7, true), nullptr);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ResourceManager, SelectsAStylesheetOnceAndKeepsRulesWhenOneIsMissing)
{
    StyleSet& set = manager->firstStyleSet();
    // The default stylesheet until one is selected.
    EXPECT_EQ(set.entries(InternedName("background-color")).size(), 4u);
    ASSERT_TRUE(manager->selectStylesheet("importing.txt"));
    EXPECT_EQ(manager->selectedStylesheet(), "importing.txt");
    // Selecting a stylesheet replaces the default's four background-color rules instead of adding
    // to them.
    EXPECT_TRUE(set.entries(InternedName("background-color")).empty());
    // The import came through the manager.
    EXPECT_EQ(set.entries(InternedName("width")).size(), 2u);
    const auto generation = set.generation();
    // Reselecting the current stylesheet succeeds without bumping the generation.
    EXPECT_TRUE(manager->selectStylesheet("importing.txt"));
    EXPECT_EQ(set.generation(), generation);

    // A missing stylesheet returns false and keeps the current rules, yet the generation still
    // moves on, and the message names the missing file.
    EXPECT_FALSE(manager->selectStylesheet("absent.txt"));
    EXPECT_EQ(set.entries(InternedName("width")).size(), 2u);
    EXPECT_GT(set.generation(), generation);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "VWL::ManagerContainer::getStreamFromGPResources - can't load linked resource absent.txt");
}

TEST_F(ResourceManager, FontsByIdByNameAndMissing)
{
    const auto byId = manager->getFont({"", 1, 13, UIA::Font::FlagHinting});
    const auto byName = manager->getFont({"ravev.ode", 0, 13, UIA::Font::FlagHinting});
    EXPECT_GT(byId->lineWidth("Updater"), 20);
    EXPECT_GT(byName->lineWidth("Updater"), 20);
    // Two faces: the semibold one by name is wider.
    EXPECT_NE(byId->lineWidth("Updater Firmware"), byName->lineWidth("Updater Firmware"));
    // The same request returns the same shared font object.
    EXPECT_EQ(manager->getFont({"ravev.ode", 0, 13, UIA::Font::FlagHinting}), byName);
    EXPECT_TRUE(messages.empty());
    // A missing font still returns a usable object, with kLineHeightWithoutFace as its line
    // height, and reports one message.
    const auto missing = manager->getFont({"missing.ttf", 0, 13, 0});
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->lineHeight(), UIA::Font::kLineHeightWithoutFace);
    ASSERT_EQ(messages.size(), 1u);
}

TEST_F(ResourceManager, HighResolutionNames)
{
    // "@2x" goes in before the last extension of the final path part; a dot in a directory name is
    // ignored, and a name without an extension gets "@2x" at its end.
    EXPECT_EQ(ManagerContainer::highResolutionName("a.png"), "a@2x.png");
    EXPECT_EQ(ManagerContainer::highResolutionName("dir/a.b.png"), "dir/a.b@2x.png");
    EXPECT_EQ(ManagerContainer::highResolutionName("dir.x/noext"), "dir.x/noext@2x");
}

TEST_F(ResourceManager, PicturesAtScalesWithTheirMargins)
{
    PictureRequest request;
    request.topBottomSlicing = true;
    request.marginTop = 3;
    // Far larger than the picture, so it is cut back; it ends at 8.
    request.marginBottom = 1000000;
    const auto one = manager->getPicture("wide.png", request, 1.0f);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->width(), 40);
    EXPECT_EQ(one->marginTop(), 3);
    // A border larger than the picture is cut to it.
    EXPECT_EQ(one->marginBottom(), 8);
    // Scale 2 doubles the width (40 to 80) and the top margin (3 to 6). Asking again with the same
    // request returns the cached object.
    const auto two = manager->getPicture("wide.png", request, 2.0f);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->width(), 80);
    EXPECT_EQ(two->pixel(0, 0) & 0xFFFFFF, 0x3264C8u);
    EXPECT_EQ(two->marginTop(), 6);
    EXPECT_EQ(manager->getPicture("wide.png", request, 2.0f), two);
    EXPECT_TRUE(messages.empty());

    // No variant: the lazy picture resizes the scale-1 one, without a message.
    LazyPicture plain("plain.png");
    // plain.png has no @2x file, so it is resized from 10 pixels wide to 20 x 12, while the
    // scale-1 picture stays 10 wide.
    const auto doubled = plain.get(2.0f);
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(doubled->width(), 20);
    EXPECT_EQ(doubled->height(), 12);
    EXPECT_EQ(plain.picture()->width(), 10);
    EXPECT_TRUE(messages.empty());
    // Missing at both: one message, for the scale-1 name.
    LazyPicture missing("gone.png");
    EXPECT_EQ(missing.get(2.0f), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("gone.png"), std::string::npos);
    EXPECT_EQ(messages[0].find("@2x"), std::string::npos);
}

TEST_F(ResourceManager, FrameCountsFromBadInputStayUsable)
{
    // A zero, negative or far too large frame count still yields a picture with 0 to 30 frames; a
    // count of 3 yields at least 3.
    for (int frames : {0, -4, 3, 1000}) {
        PictureRequest request;
        request.frameCount = frames;
        const auto picture = manager->getPicture("frames.png", request, 1.0f);
        ASSERT_NE(picture, nullptr) << frames;
        EXPECT_GE(picture->frameCount(), frames == 3 ? 3 : 0) << frames;
        EXPECT_LE(picture->frameCount(), 30) << frames;
    }
}

// The style rule under test and the width and height the caption must end with.
struct tSizingCase {
    const char* rule;
    std::int32_t width, height;
};

class PictureSizing : public ResourceManager, public ::testing::WithParamInterface<tSizingCase> {};

TEST_P(PictureSizing, FixesTheExtentsThatDoNotStretch)
{
    const tSizingCase& c = GetParam();
    // The margins add 5 + 2 = 7 across and 2 + 2 = 4 down; frames.png is 12 wide, 30 high, and 10
    // high per frame when split into 3.
    WidgetTest::SmallTree tree(std::string("Label { margin: 2; margin-left: 5; ") + c.rule + " }");
    tree.caption->setSize(100, 100);
    tree.pane.update();
    EXPECT_EQ(tree.caption->width(), c.width) << c.rule;
    EXPECT_EQ(tree.caption->height(), c.height) << c.rule;
}

// A fixed side stops that extent from following the picture, so it keeps the 100 set beforehand.
// picture-includes-margin drops the margins from the size, and a backslash path loads the same 7 x
// 5 picture as a slash path.
INSTANTIATE_TEST_SUITE_P(Table, PictureSizing, ::testing::Values(
    tSizingCase{"image: url(\"frames.png\"); animations: 3;", 12 + 7, 10 + 4},
    tSizingCase{"image: url(\"frames.png\");", 12 + 7, 30 + 4},
    tSizingCase{"image: url(\"frames.png\"); animations: 3; picture-includes-margin: true;", 12, 10},
    tSizingCase{"image: url(\"frames.png\"); fixed-top: 2;", 12 + 7, 100},
    tSizingCase{"image: url(\"frames.png\"); fixed-right: 2;", 100, 30 + 4},
    tSizingCase{"image: url(\"frames.png\"); fixed: 2;", 100, 100},
    tSizingCase{"image: url(\"sub/inner.png\");", 7 + 7, 5 + 4},
    tSizingCase{"image: url(\"sub\\inner.png\");", 7 + 7, 5 + 4},
    // Nothing loads: the size stays.
    tSizingCase{"image: url(\"gone.png\");", 100, 100},
    tSizingCase{"image: 12;", 100, 100}));

} // namespace
} // namespace VQ::VWL
