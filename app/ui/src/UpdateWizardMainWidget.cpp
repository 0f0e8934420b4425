// The widget tree of the wizard and the About overlay.
#include "VQ/MQ4DUO/UI/UpdateWizardMainWidget.h"

#include "PositionalText.h"

namespace VQ::MQ4DUO {

using VWL::Bar;
using VWL::BarPtr;
using VWL::Button;
using VWL::ButtonPtr;
using VWL::Label;
using VWL::LabelPtr;

namespace {

// Titles this long take the smaller About title font.
constexpr std::size_t kLongTitleBytes = 36;
// The About panel's area in the middle of the overlay.
constexpr std::int32_t kAboutPanelWidth = 450;
constexpr std::int32_t kAboutPanelHeight = 274;

// Creates a bar, gives it a direction and style name, and attaches it under id to parent; the
// returned pointer lets callers keep a handle to it.
BarPtr addBar(VWL::Widget& parent, const char* id, const char* style, std::int32_t direction)
{
    auto bar = Bar::create();
    bar->setDirection(direction, style);
    parent.addChild(bar, id);
    return bar;
}

// Works for any widget type that has create, setStyleName and setText, here Label and Button; an
// empty style name is passed through as it is.
template <class T>
std::shared_ptr<T> addText(VWL::Widget& parent, const char* id, const char* style, std::string text)
{
    auto widget = T::create();
    widget->setStyleName(style);
    widget->setText(std::move(text));
    parent.addChild(widget, id);
    return widget;
}

// Used for every About text, so none of them keeps a click from reaching the overlay button.
LabelPtr addDisabledLabel(VWL::Widget& parent, const char* id, std::string text)
{
    auto label = addText<Label>(parent, id, "", std::move(text));
    label->setEnabled(false);
    return label;
}

// The overlay is a button without a layout of its own: its children are
// stacked once, from the left and without spacing, as a horizontal bar would.
void stackFromLeft(VWL::Widget& container)
{
    // The container's own margins bound the height that children get.
    const VWL::Margins& m = container.margin();
    std::int64_t running = 0;
    for (const auto& child : container.children()) {
        // Hidden, explicitly positioned and floating children take no space and keep whatever
        // position they have.
        if (!child->isVisible() || child->isExplicitlyPositioned() || child->isFloating())
            continue;
        const VWL::Margins& o = child->outerMargin();
        // The running x is summed in 64 bits and saturated back, so many wide children cannot
        // overflow the coordinate.
        child->setPosition(VWL::Widget::saturate(running + o.left), o.top);
        running += std::int64_t(child->width()) + o.left + o.right;
        // Each child gets the full inner height less its own vertical margins; for example, height
        // 335 with margins 30 and 31 leaves 274.
        child->setHeight(VWL::Widget::saturate(std::int64_t(container.height()) - m.top - m.bottom - o.top - o.bottom));
    }
}

} // namespace

// The widget is always made through a shared pointer, as the widget tree holds its children.
std::shared_ptr<UpdateWizardMainWidget> UpdateWizardMainWidget::create(const FirmwareUpdaterDescription& description)
{
    return std::make_shared<UpdateWizardMainWidget>(description);
}

// The description fields are copied first because the build steps read m_title, m_productCode,
// m_displayName, m_version, m_copyright and m_contributorLines.
UpdateWizardMainWidget::UpdateWizardMainWidget(const FirmwareUpdaterDescription& description)
    : m_deviceName(description.deviceName),
      m_productCode(description.productCode),
      m_displayName(description.displayName),
      m_title(description.title),
      m_copyright(description.copyright),
      m_version(description.version),
      m_contributorLines(description.contributorLines)
{
    // Direction and style are set before any child is added.
    setDirection(DirectionTopToBottom, "FirmwareUpdaterMainWidget");
    buildTitlePanel();
    buildBodyPanel();
    // The overlay is added last, after the title and body panels.
    buildOverlay();
}

UpdateWizardMainWidget::~UpdateWizardMainWidget() = default;

void UpdateWizardMainWidget::buildTitlePanel()
{
    m_titlePanel = addBar(*this, "FirmwareUpdaterTitlePanel", "FirmwareUpdaterTitlePanel", DirectionRightToLeft);
    addText<Label>(*m_titlePanel, "FirmwareUpdaterTitlePanelHeadline", "", m_title);
    m_aboutButton =
        addText<Button>(*m_titlePanel, "FirmwareUpdaterTitlePanelAbout", "FirmwareUpdaterTitlePanelAbout", "About");
    // The lambda captures this, so the click connection relies on the wizard outliving its button.
    m_aboutButton->clicked.connect([this](const Button::tSignalData*) { showAbout(); });
}

void UpdateWizardMainWidget::buildBodyPanel()
{
    m_bodyPanel = addBar(*this, "FirmwareUpdaterBodyPanel", "FirmwareUpdaterBodyPanel", DirectionTopToBottom);
    buildFirmwarePanel(*m_bodyPanel);
    buildInfoPanel(*m_bodyPanel);
    buildButtonPanel(*m_bodyPanel);
}

// Builds three rows, each with a value label and a caption label, and stores each value label in
// the member its row points to, so the state code can later fill in revisions and the serial
// number.
void UpdateWizardMainWidget::buildFirmwarePanel(Bar& body)
{
    m_firmwarePanel =
        addBar(body, "FirmwareUpdaterFirmwarePanel", "FirmwareUpdaterFirmwarePanel", DirectionTopToBottom);
    auto panelBody = addBar(*m_firmwarePanel, "FirmwareUpdaterFirmwarePanelBody", "FirmwareUpdaterFirmwarePanelBody",
                            DirectionLeftToRight);
    auto revisions = addBar(*panelBody, "FirmwareUpdaterFirmwarePanelRevisions",
                            "FirmwareUpdaterFirmwarePanelRevisions", DirectionTopToBottom);
    struct tRow {
        const char* caption;
        const char* valueClass;
        const char* captionClass;
        // The address of the member that receives this row's value label.
        LabelPtr* handle;
    };
    const tRow rows[] = {
        {"Updater Firmware", "FirmwareUpdaterNewestFirmwareRevisionValue", "FirmwareUpdaterNewestFirmwareRevisionLabel",
         &m_newestValue},
        {"Installed Firmware", "FirmwareUpdaterInstalledFirmwareRevisionValue",
         "FirmwareUpdaterInstalledFirmwareRevisionLabel", &m_installedValue},
        {"Serial Number", "FirmwareUpdaterSerialNumberValue", "FirmwareUpdaterSerialNumberLabel", &m_serialValue},
    };
    for (const auto& row : rows) {
        auto bar = addBar(*revisions, "FirmwareUpdaterFirmwarePanelRevisionsRow", "", DirectionLeftToRight);
        bar->setBreadthFunction(&Bar::standardBreadth);
        *row.handle = addText<Label>(*bar, "Value", row.valueClass, "");
        addText<Label>(*bar, "Label", row.captionClass, row.caption);
    }
    m_deviceImage = addBar(*panelBody, "FirmwareUpdaterFirmwarePanelDeviceImage",
                           "FirmwareUpdaterFirmwarePanelDeviceImage", DirectionTopToBottom);
    m_deviceImage->setAttribute("product", m_productCode);
    // The device image overlay stays visible until a state whose presentation hides it.
    m_deviceImageOverlay = addText<Label>(*m_deviceImage, "FirmwareUpdaterFirmwarePanelDeviceImageOverlay", "", "");
}

void UpdateWizardMainWidget::buildInfoPanel(Bar& body)
{
    m_infoPanel = addBar(body, "FirmwareUpdaterInfoPanel", "Panel", DirectionLeftToRight);
    m_infoIcon = addText<Label>(*m_infoPanel, "FirmwareUpdaterInfoPanelIcon", "", "");
    // The wheel is hidden at first and is shown and started only by states that run it.
    m_progressWheel = SpinningProgressWheel::create();
    m_progressWheel->setDirection(DirectionLeftToRight, "Panel");
    m_progressWheel->setVisible(false);
    m_infoPanel->addChild(m_progressWheel, "FirmwareUpdaterSpinningProgressWheel");
    // The multiline label sits in its own bar, and afterLayout moves it vertically inside the info
    // panel.
    auto labelBar = Bar::create();
    m_infoPanel->addChild(labelBar, "FirmwareUpdaterInfoPanelLabelBar");
    m_infoLabel = VWL::MultilineLabel::create();
    // The wizard places the text itself (afterLayout); nothing is cut off.
    m_infoLabel->setFullText(true);
    labelBar->addChild(m_infoLabel, "FirmwareUpdaterInfoPanelLabel");
}

void UpdateWizardMainWidget::buildButtonPanel(Bar& body)
{
    m_buttonPanel = addBar(body, "FirmwareUpdaterButtonPanel", "Panel", DirectionRightToLeft);
    // This placeholder caption is replaced as soon as setOperations presents the first state.
    m_actionButton = addText<Button>(*m_buttonPanel, "FirmwareUpdaterButtonAction", "", "?ACTION?");
    m_actionButton->clicked.connect([this](const Button::tSignalData*) { onAction(); });
    m_quitButton = addText<Button>(*m_buttonPanel, "FirmwareUpdaterButtonQuit", "", "QUIT");
    m_quitButton->clicked.connect([this](const Button::tSignalData*) { onQuit(); });
}

void UpdateWizardMainWidget::buildOverlay()
{
    // A button that covers the wizard, so a click anywhere on it closes About; being explicitly
    // positioned keeps the wizard's bar layout from placing it, and placeOverlay does so instead.
    m_overlay = addText<Button>(*this, "FirmwareUpdaterOverlay", "", "");
    m_overlay->setExplicitlyPositioned(true);
    m_overlay->setVisible(false);
    m_overlay->clicked.connect([this](const Button::tSignalData*) { hideAbout(); });

    // Disabled: a click on the About texts falls through to the overlay.
    m_overlayPanel = addBar(*m_overlay, "FirmwareUpdaterOverlayPanel", "Panel", DirectionTopToBottom);
    m_overlayPanel->setEnabled(false);
    m_aboutTitle = addDisabledLabel(*m_overlayPanel, "FirmwareUpdaterAboutTitle", m_title);
    // The length is counted in bytes: a 40-byte title exceeds 36 and gets "large", and a UTF-8
    // title with multi-byte letters crosses the limit with fewer characters.
    if (m_title.size() > kLongTitleBytes)
        m_aboutTitle->setAttribute("titleLength", "large");
    m_aboutInfos = addBar(*m_overlayPanel, "FirmwareUpdaterAboutInfos", "Panel", DirectionLeftToRight);
    m_aboutInfos->setEnabled(false);
    m_aboutVersion = addDisabledLabel(*m_aboutInfos, "FirmwareUpdaterAboutVersion",
                                      formatPositional("%1% %2%", {m_displayName, m_version}));
    m_aboutCopyright = addDisabledLabel(*m_aboutInfos, "FirmwareUpdaterAboutCopyright", m_copyright);
    m_aboutFirmwareRevision = addDisabledLabel(*m_overlayPanel, "FirmwareUpdaterAboutFirmwareRevision", "");
    auto contributors =
        addBar(*m_overlayPanel, "FirmwareUpdaterAboutContributors", "Panel", DirectionTopToBottom);
    // One disabled label per contributor line, and none for an empty list.
    for (const auto& line : m_contributorLines)
        addDisabledLabel(*contributors, "FirmwareUpdaterAboutContributorsLine", line);
}

// The overlay is placed before it is shown, so it does not first appear with stale geometry.
void UpdateWizardMainWidget::showAbout()
{
    placeOverlay();
    m_overlay->setVisible(true);
}

void UpdateWizardMainWidget::placeOverlay()
{
    // The overlay takes the wizard's own position and size.
    m_overlay->setPosition(x(), y());
    m_overlay->setSize(width(), height());
    const std::int32_t w = m_overlay->width();
    const std::int32_t h = m_overlay->height();
    // For a 627 x 335 wizard: left is (627-450)/2 = 88 and right is 177-88 = 89; top is
    // (335-274)/2 = 30 and bottom is 61-30 = 31. An odd remainder goes to the right and bottom
    // margins, so the margins always add up to the free space; a wizard smaller than the panel
    // gives negative margins.
    const std::int32_t left = (w - kAboutPanelWidth) / 2;
    const std::int32_t top = (h - kAboutPanelHeight) / 2;
    m_overlay->setMargin({left, top, (w - kAboutPanelWidth) - left, (h - kAboutPanelHeight) - top});
    // Needed because the Button has no layout of its own to place the panel inside the margins.
    stackFromLeft(*m_overlay);
}

void UpdateWizardMainWidget::hideAbout() { m_overlay->setVisible(false); }

bool UpdateWizardMainWidget::aboutShown() const { return m_overlay->isVisible(); }

void UpdateWizardMainWidget::afterLayout()
{
    // The base layout runs first, so the heights read below are final for this pass.
    Bar::afterLayout();
    // The About panel is styled only once shown, and About may be asked for
    // before the first pass has given the wizard its size: both count from
    // the pass after showAbout on.
    if (aboutShown())
        placeOverlay();
    const std::int32_t h = m_infoLabel->height();
    // A label with no height yet has nothing to center.
    if (h == 0)
        return;
    // For example, a panel of 60 and a label of 40 leave 20 free, giving a top of 10. A panel of
    // 40 and a label of 45 leave -5, and (-5-1)/2 = -3 where plain division would give -2. The
    // label's top margin is then subtracted from either result.
    const std::int32_t free = m_infoPanel->height() - h;
    // Halving that rounds down, also for a text taller than the panel.
    const std::int32_t top = (free >= 0 ? free / 2 : (free - 1) / 2) - m_infoLabel->margin().top;
    m_infoLabel->setPosition(0, top);
}

} // namespace VQ::MQ4DUO
