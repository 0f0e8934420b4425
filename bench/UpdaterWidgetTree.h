/*
 * Builds a standalone copy of the updater window's widget tree, with fixed sample texts in place
 * of a device description. Helpers in DETAIL each create a widget, style it, attach it and record
 * it: every widget goes into tree.widgets in creation order, root first, and every button also
 * goes into tree.buttons, so callers can walk or click them without searching the tree. tTree
 * keeps only the root by shared pointer, while the vectors hold raw pointers to the widgets below
 * it.
 */
#pragma once
// The updater's window as a widget tree of the library's kinds: ids, classes,
// directions, texts and visibility as the wizard builds them. Shared by the
// style benchmark and the style fuzz target.
#include "VQ/VWL/Widget/Bar.h"
#include "VQ/VWL/Widget/Button.h"
#include "VQ/VWL/Widget/Label.h"
#include "VQ/VWL/Widget/MultilineText.h"

#include <string>
#include <vector>

namespace VQ::VWL::UpdaterTree {

struct tTree {
    BarPtr root;
    // Includes the buttons and the multiline label, which is recorded by hand.
    std::vector<Widget*> widgets;
    std::vector<Button*> buttons;
};

namespace DETAIL {

inline BarPtr bar(Widget& parent, const char* id, const char* style, std::int32_t direction, tTree& tree)
{
    auto b = Bar::create();
    b->setDirection(direction, style);
    parent.addChild(b, id);
    tree.widgets.push_back(b.get());
    return b;
}

inline LabelPtr label(Widget& parent, const char* id, const char* style, const char* text, tTree& tree)
{
    auto l = Label::create();
    // An empty style string is skipped, so the widget keeps its default style name; style must not
    // be null.
    if (*style)
        l->setStyleName(style);
    l->setText(text);
    parent.addChild(l, id);
    tree.widgets.push_back(l.get());
    return l;
}

inline ButtonPtr button(Widget& parent, const char* id, const char* style, const char* text, tTree& tree)
{
    auto b = Button::create();
    if (*style)
        b->setStyleName(style);
    b->setText(text);
    parent.addChild(b, id);
    tree.widgets.push_back(b.get());
    // Buttons appear in both lists.
    tree.buttons.push_back(b.get());
    return b;
}

} // namespace DETAIL

// Follows the wizard's construction order and ids, but also sets what state code would later set:
// the info panel's "ok" background, the wheel's step and the info text.
inline tTree build()
{
    using namespace DETAIL;
    tTree tree;
    tree.root = Bar::create();
    tree.root->setDirection(Bar::DirectionTopToBottom, "FirmwareUpdaterMainWidget");
    tree.widgets.push_back(tree.root.get());
    Bar& root = *tree.root;

    auto title = bar(root, "FirmwareUpdaterTitlePanel", "FirmwareUpdaterTitlePanel", Bar::DirectionRightToLeft, tree);
    label(*title, "FirmwareUpdaterTitlePanelHeadline", "", "Mixora Q4 Duo Firmware Updater", tree);
    button(*title, "FirmwareUpdaterTitlePanelAbout", "FirmwareUpdaterTitlePanelAbout", "About", tree);

    auto body = bar(root, "FirmwareUpdaterBodyPanel", "FirmwareUpdaterBodyPanel", Bar::DirectionTopToBottom, tree);
    auto firmware =
        bar(*body, "FirmwareUpdaterFirmwarePanel", "FirmwareUpdaterFirmwarePanel", Bar::DirectionTopToBottom, tree);
    auto firmwareBody = bar(*firmware, "FirmwareUpdaterFirmwarePanelBody", "FirmwareUpdaterFirmwarePanelBody",
                            Bar::DirectionLeftToRight, tree);
    auto revisions = bar(*firmwareBody, "FirmwareUpdaterFirmwarePanelRevisions",
                         "FirmwareUpdaterFirmwarePanelRevisions", Bar::DirectionTopToBottom, tree);
    // Columns: caption, value label class, caption label class.
    const char* const rows[3][3] = {
        {"Updater Firmware", "FirmwareUpdaterNewestFirmwareRevisionValue", "FirmwareUpdaterNewestFirmwareRevisionLabel"},
        {"Installed Firmware", "FirmwareUpdaterInstalledFirmwareRevisionValue",
         "FirmwareUpdaterInstalledFirmwareRevisionLabel"},
        {"Serial Number", "FirmwareUpdaterSerialNumberValue", "FirmwareUpdaterSerialNumberLabel"}};
    for (const auto& row : rows) {
        auto r = bar(*revisions, "FirmwareUpdaterFirmwarePanelRevisionsRow", "", Bar::DirectionLeftToRight, tree);
        r->setBreadthFunction(&Bar::standardBreadth);
        // Value labels stay empty, as before any device reading.
        label(*r, "Value", row[1], "", tree);
        label(*r, "Label", row[2], row[0], tree);
    }
    auto image = bar(*firmwareBody, "FirmwareUpdaterFirmwarePanelDeviceImage",
                     "FirmwareUpdaterFirmwarePanelDeviceImage", Bar::DirectionTopToBottom, tree);
    image->setAttribute("product", "Q4DUO");
    label(*image, "FirmwareUpdaterFirmwarePanelDeviceImageOverlay", "", "", tree);

    auto info = bar(*body, "FirmwareUpdaterInfoPanel", "Panel", Bar::DirectionLeftToRight, tree);
    info->setAttribute("background", "ok");
    label(*info, "FirmwareUpdaterInfoPanelIcon", "", "", tree);
    // The progress wheel is a plain hidden Bar here, carrying the "S0" step of frame 0.
    auto wheel = bar(*info, "FirmwareUpdaterSpinningProgressWheel", "Panel", Bar::DirectionLeftToRight, tree);
    wheel->setVisible(false);
    wheel->setAttribute("step", "S0");
    auto labelBar = bar(*info, "FirmwareUpdaterInfoPanelLabelBar", "", Bar::DirectionLeftToRight, tree);
    auto text = MultilineLabel::create();
    text->setFullText(true);
    text->setText("Searching for the device. Connect the controller with its USB cable; the updater finds it "
                  "on its own.");
    // Attached directly rather than through the helpers, so it is pushed onto widgets by hand.
    labelBar->addChild(text, "FirmwareUpdaterInfoPanelLabel");
    tree.widgets.push_back(text.get());

    auto buttons = bar(*body, "FirmwareUpdaterButtonPanel", "Panel", Bar::DirectionRightToLeft, tree);
    button(*buttons, "FirmwareUpdaterButtonAction", "", "?ACTION?", tree);
    button(*buttons, "FirmwareUpdaterButtonQuit", "", "QUIT", tree);

    // Hidden and explicitly positioned; nothing in this tree gives it a position or size.
    auto overlay = button(root, "FirmwareUpdaterOverlay", "", "", tree);
    overlay->setExplicitlyPositioned(true);
    overlay->setVisible(false);
    auto overlayPanel = bar(*overlay, "FirmwareUpdaterOverlayPanel", "Panel", Bar::DirectionTopToBottom, tree);
    overlayPanel->setEnabled(false);
    // Each About label is disabled individually, as the wizard's disabled-label helper does.
    label(*overlayPanel, "FirmwareUpdaterAboutTitle", "", "Mixora Q4 Duo Firmware Updater", tree)->setEnabled(false);
    auto infos = bar(*overlayPanel, "FirmwareUpdaterAboutInfos", "Panel", Bar::DirectionLeftToRight, tree);
    infos->setEnabled(false);
    label(*infos, "FirmwareUpdaterAboutVersion", "", "Firmware Updater 3.22.1", tree)->setEnabled(false);
    label(*infos, "FirmwareUpdaterAboutCopyright", "", "(c) Mixora", tree)->setEnabled(false);
    label(*overlayPanel, "FirmwareUpdaterAboutFirmwareRevision", "", "", tree)->setEnabled(false);
    auto contributors =
        bar(*overlayPanel, "FirmwareUpdaterAboutContributors", "Panel", Bar::DirectionTopToBottom, tree);
    // Five identical contributor lines.
    for (int i = 0; i < 5; ++i)
        label(*contributors, "FirmwareUpdaterAboutContributorsLine", "", "Contributor", tree)->setEnabled(false);
    return tree;
}

} // namespace VQ::VWL::UpdaterTree
