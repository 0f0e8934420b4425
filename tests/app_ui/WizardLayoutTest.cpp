// The wizard laid out and painted off-screen under the updater's stylesheet,
// pictures and fonts, in every state and with About. Each render is saved as
// layout/<State>.png with layout/<State>.txt, a dump of widget rectangles.
//
// The expected rectangles are worked out by hand (absolute design pixels,
// x y width height) from the stylesheet and the picture sizes:
//
// Main widget: width 628, height 336, vertical, no margins; the window's
// client area is 627 x 335, so its last column and row are cut off.
// Title panel: picture 609 x 38 (no fixed borders: its size), outer margin 9
//   -> (9, 9, 609, 38); the stack runs on at 9 + 38 + 9 = 56.
//   Headline: width 609, the bar's inner height 38, from the right: x = 609 -
//   609 = 0 -> (9, 9, 609, 38). About: x 570, y 9 (placed, not stacked),
//   picture 29 x 21 -> (9 + 570, 9 + 9) = (579, 18, 29, 21).
// Body panel: width 609, height 270, outer margins left 9 -> (9, 56, 609, 270);
//   margins left 19, top 19, right 18: content origin (28, 75), spacing 18.
//   Firmware panel: width 571, height 92 -> (28, 75, 571, 92); next at 92 + 18.
//   Info panel: width 570, height 71 -> (28, 75 + 110, 570, 71) = (28, 185, 570, 71).
//   Button panel: height 33, outer-top 6 -> y = 110 + 71 + 18 + 6 = 205:
//   (28, 280, 571, 33).
// Firmware panel body: height 92, the panel's width -> (28, 75, 571, 92), from the left:
//   Revisions: width 421, margin 10 -> (28, 75, 421, 92), content origin (38, 85),
//   spacing 9; rows get 421 - 20 = 401, height 18 (tallest child: the 18 px
//   frame of Text_Display.png) -> rows at y 85, 85 + 27 = 112, 139.
//   Values: 100 x 18 (the frame), serial 200 x 18 (stretches, width 200);
//   captions width 128 at x 38 + value + 9: 147, 147, 247.
//   Device picture: 92 x 72 (the picture wins over width 95), outer-top 10 ->
//   (28 + 421, 75 + 10, 92, 72) = (449, 85, 92, 72); its overlay label fills it.
// Info panel: margin-left 12 -> content origin (40, 185), spacing 10.
//   Icon: 23 x 23 frame, outer-top 23 -> (40, 208, 23, 23); next at 23 + 10 = 33.
//   Wheel (instead of the icon while updating): 22 x 22, outer-top 21,
//   outer-right 1 -> (40, 206, 22, 22); next at 22 + 1 + 10 = 33.
//   Label bar: width 525 at x 33 -> (73, 185, 525, 71).
//   Message: width 520, margin-top 1; n lines of 16 px (Open Sans Semibold
//   at 12 px: round(12 x (2148 + 578) / 2048) = 16): height max(18, 16n + 1)
//   (18 is the smallest height of any widget), placed at
//   y = floor((71 - height) / 2) - 1: n = 1: 25, 2: 18, 3: 10, 4: 2, 5: -6.
// Button panel, from the right, spacing 7: Action 105 x 33 (the frame) at
//   571 - 105 = 466 -> (494, 280, 105, 33); Quit at 466 - 7 - 105 = 354 ->
//   (382, 280, 105, 33); with Action hidden Quit is first: (494, 280, 105, 33).
// About overlay: the main widget's place and size (0, 0, 628, 336); margins
//   left (628 - 450) / 2 = 89, top (336 - 274) / 2 = 31, right 89, bottom 31.
//   Panel: picture 452 x 277, outer left 16, top 10 -> (105, 41, 452, 277),
//   shown through the overlay's content box (89..539, 31..305): (105, 41, 434, 264).
//   Panel margin-left 13: content origin (118, 41), vertical:
//   Title: 340 x 22, outer-top 10 -> (118, 51, 340, 22); next at 32.
//   Infos: outer-top 13, the panel's inner width 452 - 13 = 439, height 18 ->
//   (118, 86, 439, 18); Version 200 wide at 0, Copyright 48 wide at 200 + 26.
//   Firmware revision: 160 wide, outer-top -2 -> y = 45 + 18 - 2 = 61: (118, 102, 160, 18).
//   Contributors: 410 x 100, outer-top 15 -> y = 79 + 15 = 94: (118, 135, 410, 100);
//   lines 16 high, one under the other.
#include "PngFile.h"
#include "WizardTestSupport.h"

#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Widget/Label.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

namespace VQ::MQ4DUO {
namespace {

using namespace WizardTest;
using State = UpdateWizardMainWidget::eState;

constexpr std::int32_t kClientWidth = 627;
constexpr std::int32_t kClientHeight = 335;
constexpr std::uint32_t kGutter = 0xFFF2F2F2;
// The gutter under the overlay's rgba(0, 0, 0, 128).
constexpr std::uint32_t kGutterUnderAbout = 0xFF797979;

const std::string kBody = "FirmwareUpdaterBodyPanel/";
const std::string kFirmware = kBody + "FirmwareUpdaterFirmwarePanel/FirmwareUpdaterFirmwarePanelBody/";
const std::string kRows = kFirmware + "FirmwareUpdaterFirmwarePanelRevisions/FirmwareUpdaterFirmwarePanelRevisionsRow#";
const std::string kInfo = kBody + "FirmwareUpdaterInfoPanel/";
const std::string kLabel = kInfo + "FirmwareUpdaterInfoPanelLabelBar/FirmwareUpdaterInfoPanelLabel";
const std::string kButtons = kBody + "FirmwareUpdaterButtonPanel/";
const std::string kAbout = "FirmwareUpdaterOverlay/FirmwareUpdaterOverlayPanel/";

using tRects = std::map<std::string, VWL::Rect>;

const tRects kFixedRects = {
    {"FirmwareUpdaterTitlePanel", {9, 9, 609, 38}},
    {"FirmwareUpdaterTitlePanel/FirmwareUpdaterTitlePanelHeadline", {9, 9, 609, 38}},
    {"FirmwareUpdaterTitlePanel/FirmwareUpdaterTitlePanelAbout", {579, 18, 29, 21}},
    {"FirmwareUpdaterBodyPanel", {9, 56, 609, 270}},
    {kBody + "FirmwareUpdaterFirmwarePanel", {28, 75, 571, 92}},
    {kBody + "FirmwareUpdaterFirmwarePanel/FirmwareUpdaterFirmwarePanelBody", {28, 75, 571, 92}},
    {kFirmware + "FirmwareUpdaterFirmwarePanelRevisions", {28, 75, 421, 92}},
    {kRows + "0", {38, 85, 401, 18}},
    {kRows + "0/Value", {38, 85, 100, 18}},
    {kRows + "0/Label", {147, 85, 128, 18}},
    {kRows + "1", {38, 112, 401, 18}},
    {kRows + "1/Value", {38, 112, 100, 18}},
    {kRows + "1/Label", {147, 112, 128, 18}},
    {kRows + "2", {38, 139, 401, 18}},
    {kRows + "2/Value", {38, 139, 200, 18}},
    {kRows + "2/Label", {247, 139, 128, 18}},
    {kFirmware + "FirmwareUpdaterFirmwarePanelDeviceImage", {449, 85, 92, 72}},
    {kBody + "FirmwareUpdaterInfoPanel", {28, 185, 570, 71}},
    {kInfo + "FirmwareUpdaterInfoPanelLabelBar", {73, 185, 525, 71}},
    {kBody + "FirmwareUpdaterButtonPanel", {28, 280, 571, 33}},
};

const VWL::Rect kIcon{40, 208, 23, 23};
const VWL::Rect kWheel{40, 206, 22, 22};
const VWL::Rect kFirstButton{494, 280, 105, 33};
const VWL::Rect kSecondButton{382, 280, 105, 33};
const VWL::Rect kDeviceOverlay{449, 85, 92, 72};

// The message's rectangle for n lines.
VWL::Rect messageRect(std::size_t lines)
{
    const std::int32_t tops[] = {0, 25, 18, 10, 2, -6};
    const std::int32_t height = std::max<std::int32_t>(18, std::int32_t(16 * lines + 1));
    return {73, 185 + tops[lines], 520, height};
}

const tRects kAboutRects = {
    {"FirmwareUpdaterOverlay", {0, 0, 628, 336}},
    {kAbout.substr(0, kAbout.size() - 1), {105, 41, 452, 277}},
    {kAbout + "FirmwareUpdaterAboutTitle", {118, 51, 340, 22}},
    {kAbout + "FirmwareUpdaterAboutInfos", {118, 86, 439, 18}},
    {kAbout + "FirmwareUpdaterAboutInfos/FirmwareUpdaterAboutVersion", {118, 86, 200, 18}},
    {kAbout + "FirmwareUpdaterAboutInfos/FirmwareUpdaterAboutCopyright", {344, 86, 48, 18}},
    {kAbout + "FirmwareUpdaterAboutFirmwareRevision", {118, 102, 160, 18}},
    {kAbout + "FirmwareUpdaterAboutContributors", {118, 135, 410, 100}},
};

bool contains(const VWL::Rect& r, std::int32_t x, std::int32_t y)
{
    return x >= r.x && y >= r.y && x < r.right() && y < r.bottom();
}

std::string describe(const VWL::Rect& r)
{
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
}

void dumpTree(VWL::Widget& w, const std::string& path, std::ostream& out)
{
    out << (path.empty() ? "(main)" : path) << "  " << describe(w.rect()) << "  visible " << describe(w.visibleRect())
        << (w.isEffectivelyVisible() ? "" : "  hidden") << "\n";
    std::map<std::string, int> seen;
    for (const auto& c : w.children()) {
        const std::string id = c->id().text();
        const int n = seen[id]++;
        const std::string name = n > 0 || id == "FirmwareUpdaterFirmwarePanelRevisionsRow" ||
                                         id == "FirmwareUpdaterAboutContributorsLine"
                                     ? id + "#" + std::to_string(n)
                                     : id;
        dumpTree(*c, path.empty() ? name : path + "/" + name, out);
    }
}

struct LayoutScene : WizardScene {
    UIA::Picture picture;

    void render(const std::string& name)
    {
        pane.update();
        ASSERT_TRUE(picture.resize(kClientWidth, kClientHeight, true));
        pane.paint(picture);
        const std::filesystem::path folder = LAYOUT_OUTPUT_DIR;
        EXPECT_TRUE(savePng(picture, folder / (name + ".png")));
        std::ofstream dump(folder / (name + ".txt"));
        dumpTree(*wizard, "", dump);
    }
    VWL::Rect rectOf(const std::string& path) { return at(*wizard, path).rect(); }
    void expectRects(const tRects& rects)
    {
        for (const auto& [path, rect] : rects)
            EXPECT_EQ(describe(rectOf(path)), describe(rect)) << path;
    }
    std::size_t messageLines() { return static_cast<VWL::MultilineLabel&>(at(*wizard, kLabel)).lines().size(); }
};

const char* stateName(State state)
{
    static const char* const names[] = {"ConnectDevice",    "UpToDate",  "UpdateAvailable", "Updating",
                                        "UpdateModeFailed", "Succeeded", "Failed"};
    return names[state];
}

TEST(WizardLayout, EveryStateLaysOutAsWorkedOutByHand)
{
    for (int s = State::ConnectDevice; s <= State::Failed; ++s) {
        const auto state = State(s);
        SCOPED_TRACE(stateName(state));
        LayoutScene scene;
        driveTo(scene, state);
        scene.render(stateName(state));
        scene.expectRects(kFixedRects);

        const bool updating = state == State::Updating;
        EXPECT_EQ(at(*scene.wizard, kInfo + "FirmwareUpdaterInfoPanelIcon").isVisible(), !updating);
        EXPECT_EQ(describe(scene.rectOf(kInfo + (updating ? "FirmwareUpdaterSpinningProgressWheel"
                                                          : "FirmwareUpdaterInfoPanelIcon"))),
                  describe(updating ? kWheel : kIcon));

        auto& action = scene.button("FirmwareUpdaterButtonAction");
        auto& quit = scene.button("FirmwareUpdaterButtonQuit");
        if (action.isVisible()) {
            EXPECT_EQ(describe(action.rect()), describe(kFirstButton));
            EXPECT_EQ(describe(quit.rect()), describe(kSecondButton));
        } else if (quit.isVisible()) {
            EXPECT_EQ(describe(quit.rect()), describe(kFirstButton)) << "Quit takes Action's place";
        }
        if (state == State::ConnectDevice) {
            EXPECT_EQ(describe(scene.rectOf(kFirmware + "FirmwareUpdaterFirmwarePanelDeviceImage/"
                                                        "FirmwareUpdaterFirmwarePanelDeviceImageOverlay")),
                      describe(kDeviceOverlay));
        }
        const std::size_t lines = scene.messageLines();
        ASSERT_GE(lines, 1u);
        ASSERT_LE(lines, 5u);
        EXPECT_EQ(describe(scene.rectOf(kLabel)), describe(messageRect(lines))) << lines << " lines";

        EXPECT_EQ(scene.picture.pixel(3, 3), kGutter);
        EXPECT_EQ(scene.picture.pixel(kClientWidth - 3, kClientHeight - 3), kGutter);
        EXPECT_EQ(scene.picture.pixel(3, 150), kGutter);
    }
}

TEST(WizardLayout, AboutCoversTheWindowWithTheSpecifiedMargins)
{
    LayoutScene scene;
    driveTo(scene, State::ConnectDevice);
    scene.clickOn(at(*scene.wizard, "FirmwareUpdaterTitlePanel/FirmwareUpdaterTitlePanelAbout"));
    ASSERT_TRUE(scene.wizard->aboutShown());
    scene.render("About");
    scene.expectRects(kFixedRects);
    scene.expectRects(kAboutRects);
    auto& overlay = at(*scene.wizard, "FirmwareUpdaterOverlay");
    EXPECT_EQ(overlay.margin(), (VWL::Margins{89, 31, 89, 31}));
    EXPECT_EQ(describe(at(*scene.wizard, kAbout + "FirmwareUpdaterAboutContributors")
                           .children()
                           .at(4)
                           ->rect()),
              describe({118, 135 + 4 * 16, 410, 16}));
    EXPECT_EQ(describe(at(*scene.wizard, kAbout.substr(0, kAbout.size() - 1)).visibleRect()),
              describe({105, 41, 434, 264}));
    EXPECT_EQ(scene.picture.pixel(3, 3), kGutterUnderAbout);
    EXPECT_EQ(scene.picture.pixel(kClientWidth - 3, kClientHeight - 3), kGutterUnderAbout);

    // A click anywhere closes it, also on the About texts.
    const VWL::Rect title = scene.rectOf(kAbout + "FirmwareUpdaterAboutTitle");
    EXPECT_EQ(scene.pane.widgetAt(title.x + 5, title.y + 5), &overlay);
    scene.clickOn(at(*scene.wizard, kAbout + "FirmwareUpdaterAboutTitle"));
    EXPECT_FALSE(scene.wizard->aboutShown());
    scene.render("AboutClosed");
    EXPECT_EQ(scene.picture.pixel(3, 3), kGutter);
}

// Asked for before the first pass has styled and sized anything (the
// application's About command can come that early), About still covers the
// wizard as it is once laid out.
TEST(WizardLayout, AboutBeforeTheFirstPassCoversTheLaidOutWizard)
{
    LayoutScene scene;
    scene.device.install(*scene.wizard);
    scene.wizard->showAbout();
    scene.render("AboutEarly");
    scene.expectRects(kAboutRects);
    EXPECT_EQ(at(*scene.wizard, "FirmwareUpdaterOverlay").margin(), (VWL::Margins{89, 31, 89, 31}));
    EXPECT_EQ(scene.picture.pixel(3, 3), kGutterUnderAbout);
}

// One to five lines, each centred in the information panel: the rows with
// ink lie symmetric around the panel's middle (185 + 71 / 2).
TEST(WizardLayout, MessagesOfOneToFiveLinesAreCentred)
{
    LayoutScene blank;
    driveTo(blank, State::ConnectDevice);
    auto& blankLabel = static_cast<VWL::MultilineLabel&>(at(*blank.wizard, kLabel));
    blankLabel.setText("");
    blank.render("MessageBlank");
    for (std::size_t n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        LayoutScene scene;
        driveTo(scene, State::ConnectDevice);
        std::string text = "Line";
        for (std::size_t i = 1; i < n; ++i)
            text += "\nLine";
        static_cast<VWL::MultilineLabel&>(at(*scene.wizard, kLabel)).setText(text);
        scene.render("Message" + std::to_string(n));
        ASSERT_EQ(scene.messageLines(), n);
        EXPECT_EQ(describe(scene.rectOf(kLabel)), describe(messageRect(n)));
        // Rows that differ from the blank panel hold the text's ink.
        std::int32_t top = -1, bottom = -1;
        for (std::int32_t y = 185; y < 185 + 71; ++y) {
            for (std::int32_t x = 73; x < 73 + 520; ++x) {
                if (scene.picture.pixel(x, y) != blank.picture.pixel(x, y)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        ASSERT_GE(top, 0) << "no text painted";
        // "Line": cap height from the top of the first line's ink to the
        // baseline of the last; lines 16 apart, so the ink band's middle
        // sits near the middle of the text box.
        const double inkMiddle = (top + bottom) / 2.0;
        const double textMiddle = messageRect(n).y + 1 + (16.0 * double(n)) / 2.0;
        EXPECT_NEAR(inkMiddle, textMiddle, 4.0);
        EXPECT_NEAR(textMiddle, 185 + 71 / 2.0, 1.5);
        if (n == 5) {
            // Taller than the panel: cut off evenly at both edges.
            EXPECT_EQ(top, 185 + 0) << "ink reaches the panel's top";
        }
    }
}

// Serial numbers and revisions of any length or script stay in their fields.
TEST(WizardLayout, OddSerialsAndRevisionsStayInsideTheirFields)
{
    LayoutScene blank;
    blank.device.serial = "";
    blank.device.installed = "";
    driveTo(blank, State::ConnectDevice);
    blank.device.findAnswers = {true};
    blank.click("FirmwareUpdaterButtonAction");
    blank.render("FieldsBlank");
    const VWL::Rect serial{38, 139, 200, 18};
    const VWL::Rect installed{38, 112, 100, 18};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(126, 'W'), "0x12AB"},
        {"\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB8\xD0\xB9\xD0\xBD\xD1\x8B\xD0\xB9-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E-"
         "\xCE\xB1\xCE\xB2\xCE\xB3",
         "65535.255.255"},
    };
    int number = 0;
    for (const auto& [serialText, revision] : cases) {
        SCOPED_TRACE(serialText);
        LayoutScene scene;
        scene.device.serial = serialText;
        scene.device.installed = revision;
        driveTo(scene, State::ConnectDevice);
        scene.device.findAnswers = {true};
        scene.click("FirmwareUpdaterButtonAction");
        scene.render("Fields" + std::to_string(++number));
        int inside = 0;
        for (std::int32_t y = 0; y < kClientHeight; ++y) {
            for (std::int32_t x = 0; x < kClientWidth; ++x) {
                if (scene.picture.pixel(x, y) == blank.picture.pixel(x, y))
                    continue;
                const bool ok = contains(serial, x, y) || contains(installed, x, y);
                EXPECT_TRUE(ok) << "ink at " << x << "," << y;
                if (!ok)
                    return;
                ++inside;
            }
        }
        EXPECT_GT(inside, 50) << "the texts were painted";
        scene.expectRects(kFixedRects);
    }
}

} // namespace
} // namespace VQ::MQ4DUO
