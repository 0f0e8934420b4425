// The updater's own stylesheet, read from the program's resources as the
// application reads it.
#include "StyleTestSupport.h"

#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/GP/ResourceRegistry.h"
#include "VQ/GP/ResourceStream.h"
#include "VQ/VWL/Style/StyleErrorListeners.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace VQ::VWL {
namespace {

// Each test gets a fresh parser that has read the embedded stylesheet once in SetUp.
class FirmwareUpdaterStyles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The embedded resources are registered before the stream opens, so the sheet can be
        // found.
        registerEmbeddedResources();
        // The listener lives only for SetUp's scope, so errors gathers what the parse reports and
        // nothing later.
        ScopedStyleErrorListener listener([this](const std::string& text) { errors.push_back(text); });
        GP::ResourceStream stream;
        // A fatal failure here skips the test body, as gtest does for fatal failures in SetUp.
        ASSERT_TRUE(stream.open("FirmwareUpdaterStyles.txt", "STYLESHEET"));
        parsed = parser.processStream(stream, "FirmwareUpdaterStyles.txt");
    }

    // The rules whose first selector is one of the updater's own widgets.
    std::vector<const StyleRule*> updaterRules() const
    {
        std::vector<const StyleRule*> rules;
        for (const auto& rule : parser.rules()) {
            // Matches on the first selector's description only, so a grouped rule counts when its
            // first selector names an updater widget. The rules keep the parser's order, and at(0)
            // throws for a rule without selectors.
            if (StyleTest::describe(rule.selectors.at(0)).find("FirmwareUpdater") != std::string::npos)
                rules.push_back(&rule);
        }
        return rules;
    }

    // Holds the parsed rules and constants that every test reads.
    StyleParser2 parser;
    bool parsed = false;
    std::vector<std::string> errors;
};

TEST_F(FirmwareUpdaterStyles, ParsesWithoutAnyError)
{
    EXPECT_TRUE(parsed);
    // The streamed message is evaluated only when the expectation fails, so errors.front() is
    // never read on an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(parser.hasErrors());
    // Every rule must carry the sheet name that was given to processStream.
    for (const auto& rule : parser.rules())
        EXPECT_EQ(rule.sheet, "FirmwareUpdaterStyles.txt");
}

TEST_F(FirmwareUpdaterStyles, HasCrlfLineEnds)
{
    // Reads the raw bytes from the registry rather than through the parser, since the line ends
    // themselves are what is checked.
    const auto bytes = GP::ResourceRegistry::instance().find("STYLESHEET", "FIRMWAREUPDATERSTYLES.TXT");
    ASSERT_TRUE(bytes);
    const std::string text(bytes->begin(), bytes->end());
    ASSERT_FALSE(text.empty());
    // Every LF must follow a CR and every CR must precede an LF. "a\r\nb" passes, "a\nb" stops at
    // byte 1, and a trailing CR fails as bare; the ASSERT ends the test at the first offender.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
}

TEST_F(FirmwareUpdaterStyles, DefinesTheColourFontAndIconConstants)
{
    // Constants as name and described value, compared in the order parser.constants() yields them,
    // so both content and order must match.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"colorBackground", "color 0xFFF2F2F2"},
        {"colorBlack", "color 0xFF000000"},
        {"colorButtonFont", "color 0xE6102331"},
        {"colorButtonFontDisabled", "color 0xFFB6C3CB"},
        {"colorButtonFontOver", "color 0xFF46647A"},
        {"colorHeadline", "color 0xE616344A"},
        {"colorLabel", "color 0xE60A141A"},
        {"colorNavi", "color 0xE60A141A"},
        {"colorNaviDisabled", "color 0x4C0A141A"},
        {"colorNaviOver", "color 0xFF676E73"},
        {"colorWhite", "color 0xFFFFFFFF"},
        {"fontButtonSize", "int 13"},
        {"fontDerurId", "url ravev.ode"},
        {"fontLabelSize", "int 12"},
        {"fontOverlaySize", "int 12"},
        {"iconBigStatus", "url Icon_Big_Status.png"},
        {"iconSmallStatus", "url Icon_Small_Status.png"}};
    std::vector<std::pair<std::string, std::string>> constants;
    // describe turns each constant's value into the same "type value" text that the expected list
    // uses.
    for (const auto& [name, constant] : parser.constants())
        constants.emplace_back(name, StyleTest::describe(constant.value));
    EXPECT_EQ(constants, expected);
}

// The updater's widgets, in file order, as the wizard's layout describes them.
TEST_F(FirmwareUpdaterStyles, StylesTheUpdatersWidgetsInOrder)
{
    const std::string buttons = "Button#FirmwareUpdaterButtonAction";
    const std::string quit = "Button#FirmwareUpdaterButtonQuit";
    // Builds the grouped selector of both buttons; both(":over") gives
    // "Button#FirmwareUpdaterButtonAction:over, Button#FirmwareUpdaterButtonQuit:over".
    const auto both = [&](const std::string& suffix) { return buttons + suffix + ", " + quit + suffix; };
    std::vector<std::string> expected = {
        ".FirmwareUpdaterMainWidget",
        "Bar#FirmwareUpdaterTitlePanel",
        "Button#FirmwareUpdaterTitlePanelAbout",
        "Label#FirmwareUpdaterTitlePanelHeadline",
        "Bar#FirmwareUpdaterBodyPanel",
        "Bar#FirmwareUpdaterInfoPanel",
        "Bar#FirmwareUpdaterInfoPanel[background=error]",
        "Bar#FirmwareUpdaterInfoPanel[background=ok]",
        "Bar#FirmwareUpdaterInfoPanel[background=info]",
        "Label#FirmwareUpdaterInfoPanelIcon",
        "Label#FirmwareUpdaterInfoPanelIcon[icon=ok]",
        "Label#FirmwareUpdaterInfoPanelIcon[icon=error]",
        "Bar#FirmwareUpdaterSpinningProgressWheel"};
    // Twelve step selectors, S0 to S11, which follow the base spinning wheel rule.
    for (int step = 0; step < 12; ++step)
        expected.push_back("Bar#FirmwareUpdaterSpinningProgressWheel[step=S" + std::to_string(step) + "]");
    const std::vector<std::string> rest = {
        "Bar#FirmwareUpdaterInfoPanelLabelBar",
        "MultilineLabel#FirmwareUpdaterInfoPanelLabel",
        "Bar#FirmwareUpdaterButtonPanel",
        both(""),
        both("[hasFocus=true]"),
        both(":selected"),
        both(":down"),
        both(":selected:down"),
        both(":over"),
        both(":selected:over"),
        buttons + ":!enabled, " + quit + ":!enabled, " + buttons + ":focus, " + quit + ":focus",
        "Bar#FirmwareUpdaterFirmwarePanel",
        "Bar#FirmwareUpdaterFirmwarePanelBody",
        "Bar#FirmwareUpdaterFirmwarePanelRevisions",
        "Bar#FirmwareUpdaterFirmwarePanelRevisionsRow",
        "Label.FirmwareUpdaterNewestFirmwareRevisionValue",
        "Label.FirmwareUpdaterNewestFirmwareRevisionLabel",
        "Label.FirmwareUpdaterInstalledFirmwareRevisionValue",
        "Label.FirmwareUpdaterInstalledFirmwareRevisionValue[state=neutral]",
        "Label.FirmwareUpdaterInstalledFirmwareRevisionValue[state=success]",
        "Label.FirmwareUpdaterInstalledFirmwareRevisionValue[state=fail]",
        "Label.FirmwareUpdaterInstalledFirmwareRevisionLabel",
        "Label.FirmwareUpdaterSerialNumberValue",
        "Label.FirmwareUpdaterSerialNumberLabel",
        "Bar#FirmwareUpdaterFirmwarePanelDeviceImage"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    const std::vector<std::string> about = {
        "Label#FirmwareUpdaterFirmwarePanelDeviceImageOverlay",
        "Button#FirmwareUpdaterOverlay",
        "Bar#FirmwareUpdaterOverlayPanel",
        "Label#FirmwareUpdaterAboutTitle",
        "Label#FirmwareUpdaterAboutTitle[titleLength=large]",
        "Bar#FirmwareUpdaterAboutInfos",
        "Label#FirmwareUpdaterAboutCopyright",
        "Label#FirmwareUpdaterAboutVersion",
        "Label#FirmwareUpdaterAboutFirmwareRevision",
        "Bar#FirmwareUpdaterAboutContributors",
        "Label#FirmwareUpdaterAboutContributorsLine"};

    std::vector<std::string> selectors;
    std::size_t otherProducts = 0;
    for (const StyleRule* rule : updaterRules()) {
        std::string text = StyleTest::describe(*rule);
        // Keeps only the selector part, the text before " {".
        text = text.substr(0, text.find(" {"));
        // Product-specific device image rules stay out of the list but are counted. Each must come
        // right after the base device image rule, which is then the last selector collected.
        if (text.starts_with("Bar#FirmwareUpdaterFirmwarePanelDeviceImage[product=")) {
            ++otherProducts;
            EXPECT_EQ(selectors.back(), "Bar#FirmwareUpdaterFirmwarePanelDeviceImage") << "in file order";
            continue;
        }
        selectors.push_back(text);
    }
    // The about selectors close the expected list, after the base device image rule.
    expected.insert(expected.end(), about.begin(), about.end());
    EXPECT_EQ(selectors, expected);
    // Nine product-specific device image rules.
    EXPECT_EQ(otherProducts, 9u);
}

TEST_F(FirmwareUpdaterStyles, GivesTheDeclarationsAsWritten)
{
    std::map<std::string, std::string> bySelector;
    for (const StyleRule* rule : updaterRules()) {
        const std::string text = StyleTest::describe(*rule);
        // The key is the selector and the value runs from "{" to the end; emplace keeps the first
        // rule when a selector repeats.
        bySelector.emplace(text.substr(0, text.find(" {")), text.substr(text.find(" {") + 1));
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {".FirmwareUpdaterMainWidget", "{ background-color: color 0xFFF2F2F2; width: int 628 px; height: int 336 px; }"},
        {"Button#FirmwareUpdaterTitlePanelAbout", "{ image: url Logo_VQ.png; y: int 9 px; x: int 570 px; }"},
        {"Label#FirmwareUpdaterTitlePanelHeadline",
         "{ width: int 609 px; horizontal-alignment: text center; vertical-alignment: text center; "
         "font-name: url ravev.ode; font-size: int 13; foreground-color: color 0xE6102331; }"},
        {"Bar#FirmwareUpdaterInfoPanel[background=ok]", "{ animation-index: int 1; }"},
        {"Label#FirmwareUpdaterInfoPanelIcon", "{ image: url Icon_Big_Status.png; animations: int 2; outer-margin-top: int 23 px; }"},
        {"Bar#FirmwareUpdaterSpinningProgressWheel[step=S0]", "{ animation-index: int 0; }"},
        {"Bar#FirmwareUpdaterSpinningProgressWheel[step=S11]", "{ animation-index: int 11; }"},
        {"Bar#FirmwareUpdaterInfoPanelLabelBar", "{ background-color: text no; width: int 525 px; }"},
        {"Bar#FirmwareUpdaterButtonPanel", "{ width: int 571 px; height: int 33 px; outer-margin-top: int 6 px; spacing: int 7; }"},
        {"Button#FirmwareUpdaterButtonAction:selected:over, Button#FirmwareUpdaterButtonQuit:selected:over",
         "{ animation-index: int 5; foreground-color: color 0xFF46647A; }"},
        {"Bar#FirmwareUpdaterFirmwarePanel",
         "{ image: url Bg_Content.png; fixed: int 6 px; picture-includes-margin: true; spacing: int 9 px; "
         "width: int 571 px; height: int 92 px; }"},
        {"Bar#FirmwareUpdaterFirmwarePanelDeviceImage",
         "{ image: url device.png; background-color: text no; width: int 95 px; outer-margin-top: int 10; }"},
        {"Label#FirmwareUpdaterFirmwarePanelDeviceImageOverlay", "{ background-color: color 0xD9FFFFFF; height: int 72 px; }"},
        {"Button#FirmwareUpdaterOverlay", "{ background-color: color 0x80000000; }"},
        {"Bar#FirmwareUpdaterOverlayPanel",
         "{ image: url Bg_Overlay_FU.png; vertical-alignment: text top; picture-includes-margin: true; "
         "margin-left: int 13 px; outer-margin-left: int 16 px; outer-margin-top: int 10 px; }"},
        {"Label#FirmwareUpdaterAboutFirmwareRevision",
         "{ font-name: url ravev.ode; font-size: int 11; horizontal-alignment: text left; "
         "foreground-color: color 0xFF000000; width: int 160 px; outer-margin-top: int -2; }"}};
    for (const auto& [selector, declarations] : expected)
        EXPECT_EQ(bySelector[selector], declarations) << selector;
    for (int step = 0; step < 12; ++step) {
        const std::string selector = "Bar#FirmwareUpdaterSpinningProgressWheel[step=S" + std::to_string(step) + "]";
        // Each step rule's animation index equals its step number.
        EXPECT_EQ(bySelector[selector], "{ animation-index: int " + std::to_string(step) + "; }");
    }
}

TEST_F(FirmwareUpdaterStyles, StylesTheLibrarysDesignAndDebugWidgetsInItsSecondHalf)
{
    const std::vector<std::string> subjects = {
        "#DesignWidget", "Label#spacer", "Bar#sizer", "Button#collapser", "Mover#mover",
        "Bar#scrollbarenclosingbar", "tree<Bar>.Design", "Bar#dotted_background", "Bar#top", "Label#logo",
        "Label#SelectionWidget", "Button#show-frame", "Bar#DebugWidgetRow", "DebugWidget#DebugWindowMainWidget",
        "TextEdit.DesignWidgetTextEdit", "Label.DesignWidgetLabel", "Button.DesignWidgetButton"};
    const auto updater = updaterRules();
    // The last updater rule's line splits the sheet into two halves; back() needs at least one
    // updater rule.
    const auto lastUpdaterLine = updater.back()->line;
    for (const std::string& subject : subjects) {
        // A subject counts as styled when any rule past that line has a description that starts
        // with it.
        const bool styled = std::any_of(parser.rules().begin(), parser.rules().end(), [&](const StyleRule& rule) {
            return rule.line > lastUpdaterLine && StyleTest::describe(rule).starts_with(subject);
        });
        EXPECT_TRUE(styled) << subject;
    }
}

} // namespace
} // namespace VQ::VWL
