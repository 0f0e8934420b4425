// The widget tree the wizard builds: kinds, ids, classes, directions, texts,
// visibility and the disabled About widgets.
#include "WizardTestSupport.h"

#include "VQ/VWL/Widget/Button.h"
#include "VQ/VWL/Widget/Label.h"

namespace VQ::MQ4DUO {
namespace {

using namespace WizardTest;

// Tries Label, Button and MultilineLabel in turn and returns "" for any other widget, so the table
// expects an empty text for bars.
std::string textOf(VWL::Widget& w)
{
    if (auto* label = dynamic_cast<VWL::Label*>(&w))
        return label->text();
    if (auto* button = dynamic_cast<VWL::Button*>(&w))
        return button->text();
    if (auto* multiline = dynamic_cast<VWL::MultilineLabel*>(&w))
        return multiline->text();
    return "";
}

// Returns 0 for a widget that is not a bar, which the table uses to mean "not a bar". A bar's own
// direction is returned unchanged.
std::int32_t directionOf(VWL::Widget& w)
{
    auto* bar = dynamic_cast<VWL::Bar*>(&w);
    return bar ? bar->direction() : 0;
}

// The wizard is built and set as the pane's root, but no device operations are installed. The
// widgets therefore show their build-time values, such as the Action caption "?ACTION?".
TEST(WizardTree, BuildsEveryWidgetWithItsKindClassDirectionTextAndFlags)
{
    WidgetLibrary library;
    const auto description = testDescription();
    auto wizard = UpdateWizardMainWidget::create(description);
    VWL::Pane pane;
    pane.setRoot(wizard, "FirmwareUpdaterMainWidget");

    // The expected values for one widget found by path: type name, style name, direction, text,
    // and the visible and enabled flags.
    struct tRow {
        std::string path;
        const char* kind;
        const char* style;
        std::int32_t direction; // 0: not a bar
        std::string text;
        bool visible;
        bool enabled;
    };
    // Shared path prefixes. revisions keeps its trailing "/" so row names can be appended, and the
    // row for the revisions bar itself strips it.
    const std::string body = "FirmwareUpdaterBodyPanel/";
    const std::string revisions = body + "FirmwareUpdaterFirmwarePanel/FirmwareUpdaterFirmwarePanelBody/"
                                         "FirmwareUpdaterFirmwarePanelRevisions/";
    const std::string image = body + "FirmwareUpdaterFirmwarePanel/FirmwareUpdaterFirmwarePanelBody/"
                                     "FirmwareUpdaterFirmwarePanelDeviceImage";
    const std::string info = body + "FirmwareUpdaterInfoPanel";
    const std::string about = "FirmwareUpdaterOverlay/FirmwareUpdaterOverlayPanel";
    // The empty path is the wizard itself, because at walks no ids for it. Revision rows share one
    // id and are told apart by "#n". The overlay starts hidden. Every widget under the About panel
    // is disabled except the contributors bar.
    const std::vector<tRow> rows = {
        {"", "Bar", "FirmwareUpdaterMainWidget", 16, "", true, true},
        {"FirmwareUpdaterTitlePanel", "Bar", "FirmwareUpdaterTitlePanel", 4096, "", true, true},
        {"FirmwareUpdaterTitlePanel/FirmwareUpdaterTitlePanelHeadline", "Label", "", 0, "MIXORA Q4 DUO UPDATER", true,
         true},
        {"FirmwareUpdaterTitlePanel/FirmwareUpdaterTitlePanelAbout", "Button", "FirmwareUpdaterTitlePanelAbout", 0,
         "About", true, true},
        {"FirmwareUpdaterBodyPanel", "Bar", "FirmwareUpdaterBodyPanel", 16, "", true, true},
        {body + "FirmwareUpdaterFirmwarePanel", "Bar", "FirmwareUpdaterFirmwarePanel", 16, "", true, true},
        {body + "FirmwareUpdaterFirmwarePanel/FirmwareUpdaterFirmwarePanelBody", "Bar",
         "FirmwareUpdaterFirmwarePanelBody", 1, "", true, true},
        {revisions.substr(0, revisions.size() - 1), "Bar", "FirmwareUpdaterFirmwarePanelRevisions", 16, "", true, true},
        {revisions + "FirmwareUpdaterFirmwarePanelRevisionsRow#0", "Bar", "", 1, "", true, true},
        {revisions + "FirmwareUpdaterFirmwarePanelRevisionsRow#0/Value", "Label",
         "FirmwareUpdaterNewestFirmwareRevisionValue", 0, "", true, true},
        {revisions + "FirmwareUpdaterFirmwarePanelRevisionsRow#0/Label", "Label",
         "FirmwareUpdaterNewestFirmwareRevisionLabel", 0, "Updater Firmware", true, true},
        {revisions + "FirmwareUpdaterFirmwarePanelRevisionsRow#1/Value", "Label",
         "FirmwareUpdaterInstalledFirmwareRevisionValue", 0, "", true, true},
        {revisions + "FirmwareUpdaterFirmwarePanelRevisionsRow#1/Label", "Label",
         "FirmwareUpdaterInstalledFirmwareRevisionLabel", 0, "Installed Firmware", true, true},
        {revisions + "FirmwareUpdaterFirmwarePanelRevisionsRow#2/Value", "Label", "FirmwareUpdaterSerialNumberValue", 0,
         "", true, true},
        {revisions + "FirmwareUpdaterFirmwarePanelRevisionsRow#2/Label", "Label", "FirmwareUpdaterSerialNumberLabel", 0,
         "Serial Number", true, true},
        {image, "Bar", "FirmwareUpdaterFirmwarePanelDeviceImage", 16, "", true, true},
        {image + "/FirmwareUpdaterFirmwarePanelDeviceImageOverlay", "Label", "", 0, "", true, true},
        {info, "Bar", "Panel", 1, "", true, true},
        {info + "/FirmwareUpdaterInfoPanelIcon", "Label", "", 0, "", true, true},
        {info + "/FirmwareUpdaterSpinningProgressWheel", "Bar", "Panel", 1, "", false, true},
        {info + "/FirmwareUpdaterInfoPanelLabelBar", "Bar", "", 1, "", true, true},
        {info + "/FirmwareUpdaterInfoPanelLabelBar/FirmwareUpdaterInfoPanelLabel", "MultilineLabel", "", 0, "", true,
         true},
        {body + "FirmwareUpdaterButtonPanel", "Bar", "Panel", 4096, "", true, true},
        {body + "FirmwareUpdaterButtonPanel/FirmwareUpdaterButtonAction", "Button", "", 0, "?ACTION?", true, true},
        {body + "FirmwareUpdaterButtonPanel/FirmwareUpdaterButtonQuit", "Button", "", 0, "QUIT", true, true},
        {"FirmwareUpdaterOverlay", "Button", "", 0, "", false, true},
        {about, "Bar", "Panel", 16, "", true, false},
        {about + "/FirmwareUpdaterAboutTitle", "Label", "", 0, "MIXORA Q4 DUO UPDATER", true, false},
        {about + "/FirmwareUpdaterAboutInfos", "Bar", "Panel", 1, "", true, false},
        {about + "/FirmwareUpdaterAboutInfos/FirmwareUpdaterAboutVersion", "Label", "", 0, "MQ4DUO Updater 3.22.1",
         true, false},
        {about + "/FirmwareUpdaterAboutInfos/FirmwareUpdaterAboutCopyright", "Label", "", 0, "(c) 2026", true, false},
        {about + "/FirmwareUpdaterAboutFirmwareRevision", "Label", "", 0, "", true, false},
        {about + "/FirmwareUpdaterAboutContributors", "Bar", "Panel", 16, "", true, true},
    };
    // Each row is checked under its path as the trace, so a wrong or missing widget reports where
    // it is.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        VWL::Widget& w = at(*wizard, row.path);
        EXPECT_EQ(w.typeName().text(), row.kind);
        EXPECT_EQ(w.styleName().text(), row.style);
        EXPECT_EQ(directionOf(w), row.direction);
        EXPECT_EQ(textOf(w), row.text);
        EXPECT_EQ(w.isVisible(), row.visible);
        EXPECT_EQ(w.isEnabled(), row.enabled);
    }
    // Children in the order they were added, counted.
    EXPECT_EQ(wizard->children().size(), 3u);
    // The child counts pin the tree's shape, so an added or dropped widget fails here even when
    // every listed path still resolves.
    EXPECT_EQ(at(*wizard, "FirmwareUpdaterBodyPanel").children().size(), 3u);
    EXPECT_EQ(at(*wizard, info).children().size(), 3u);
    EXPECT_EQ(at(*wizard, about).children().size(), 4u);

    auto& contributors = at(*wizard, about + "/FirmwareUpdaterAboutContributors");
    // The five contributor lines share one id and are reached by index through child. Each is
    // matched with the description's line of the same index and must be disabled.
    ASSERT_EQ(contributors.children().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        auto& line = child(contributors, "FirmwareUpdaterAboutContributorsLine", i);
        EXPECT_EQ(textOf(line), description.contributorLines[i]);
        EXPECT_FALSE(line.isEnabled());
    }
    // Flags that have no column in the table. The overlay is explicitly positioned, and the serial
    // row has a breadth function. The device image carries the product attribute, and the info
    // label shows its full text.
    EXPECT_TRUE(at(*wizard, "FirmwareUpdaterOverlay").isExplicitlyPositioned());
    EXPECT_TRUE(static_cast<VWL::Bar&>(at(*wizard, revisions + "FirmwareUpdaterFirmwarePanelRevisionsRow#2"))
                    .hasBreadthFunction());
    EXPECT_EQ(*at(*wizard, image).attribute(VWL::InternedName("product")), "MQ4DUO");
    EXPECT_TRUE(static_cast<VWL::MultilineLabel&>(
                    at(*wizard, info + "/FirmwareUpdaterInfoPanelLabelBar/FirmwareUpdaterInfoPanelLabel"))
                    .fullText());
    // With the default title, no titleLength attribute is set, so the About title keeps the
    // standard rule.
    EXPECT_EQ(at(*wizard, about + "/FirmwareUpdaterAboutTitle").attribute(VWL::InternedName("titleLength")), nullptr);
}

// 36 bytes keep the 16-point About title; 37 take the smaller rule.
TEST(WizardTree, LongTitleTakesTheSmallerAboutTitle)
{
    WidgetLibrary library;
    // A title of 36 characters sets no "large" attribute, and 37 characters set it. The check
    // counts an absent attribute as not large.
    for (const auto& [length, large] : {std::pair{36u, false}, std::pair{37u, true}}) {
        auto description = testDescription();
        description.title = std::string(length, 'T');
        auto wizard = UpdateWizardMainWidget::create(description);
        const auto* attribute = at(*wizard, "FirmwareUpdaterOverlay/FirmwareUpdaterOverlayPanel/FirmwareUpdaterAboutTitle")
                                    .attribute(VWL::InternedName("titleLength"));
        EXPECT_EQ(attribute != nullptr && *attribute == "large", large) << length;
    }
}

} // namespace
} // namespace VQ::MQ4DUO
