#pragma once
// The updater's whole window content: finds the device, offers the update,
// follows the download and the device's restart, and shows the outcome. It
// reaches the device only through the operations it is handed.
#include "VQ/MQ4DUO/FirmwareUpdaterDescription.h"
#include "VQ/MQ4DUO/UI/SpinningProgressWheel.h"
#include "VQ/MQ4DUO/UpdateResult.h"
#include "VQ/VWL/Widget/Bar.h"
#include "VQ/VWL/Widget/Button.h"
#include "VQ/VWL/Widget/Label.h"
#include "VQ/VWL/Widget/MultilineText.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace VQ::MQ4DUO {

namespace DETAIL {
struct tMood;
struct tPresentation;
} // namespace DETAIL

class UpdateWizardMainWidget : public VWL::Bar {
public:
    enum eState : std::uint8_t {
        ConnectDevice = 0,
        UpToDate,
        UpdateAvailable,
        Updating,
        UpdateModeFailed,
        Succeeded,
        Failed
    };
    using tReadDeviceInfo = decltype(FirmwareUpdaterDescription::readDeviceInfo);

    // Searches once a second for the restarted device, this many times
    // before asking whether to go on.
    static constexpr std::int32_t kRebootSearches = 300;
    static constexpr std::int32_t kRebootSearchTicks = 25;

    static std::shared_ptr<UpdateWizardMainWidget> create(const FirmwareUpdaterDescription& description);
    explicit UpdateWizardMainWidget(const FirmwareUpdaterDescription& description);
    ~UpdateWizardMainWidget() override;

    // Shows ConnectDevice and searches once at once.
    void setOperations(std::function<bool()> findDevice, std::function<bool()> enterUpdateMode,
                       std::function<bool()> reenterUpdateMode,
                       std::function<bool(tUpdateResultSlot&)> startUpdate, tReadDeviceInfo readDeviceInfo);

    void onAction();
    // Asks the application to quit, except while updating.
    void onQuit();
    void onTimer() override;
    // Centres the information text vertically in its panel.
    void afterLayout() override;

    void showAbout();
    void hideAbout();
    bool aboutShown() const;

    eState state() const { return m_state; }
    std::int32_t rebootWaitTicks() const { return m_rebootWaitTicks; }
    const tUpdateResultSlot& updateResult() const { return m_updateResult; }
    // What onQuit calls; the running application's quit unless replaced.
    void setQuitRequest(std::function<void()> quit) { m_quitRequest = std::move(quit); }

private:
    // What a found device reports, as far as the states need it.
    struct tDeviceReading {
        bool updateNeeded = false;
        bool current = false;
    };

    void buildTitlePanel();
    void buildBodyPanel();
    void buildFirmwarePanel(VWL::Bar& body);
    void buildInfoPanel(VWL::Bar& body);
    void buildButtonPanel(VWL::Bar& body);
    void buildOverlay();
    // Covers the wizard, the About panel's area in the middle.
    void placeOverlay();

    void present(eState state, std::int32_t errorNumber = 0);
    void apply(const DETAIL::tPresentation& row, std::int32_t errorNumber);
    void setMessage(const std::string& text, const DETAIL::tMood& mood);
    void setCaption(VWL::Button& button, const char* caption);
    void markButton(bool action);
    void refreshRevisionFields();
    tDeviceReading showDevice();
    void startUpdate();
    void waitForReboot();
    void askToWaitLonger();
    void enter(eState state, std::int32_t errorNumber = 0);

    // Copies of the description's texts.
    std::string m_deviceName;
    std::string m_productCode;
    std::string m_displayName;
    std::string m_title;
    std::string m_copyright;
    std::string m_version;
    std::array<std::string, 5> m_contributorLines;

    VWL::BarPtr m_titlePanel;
    VWL::ButtonPtr m_aboutButton;
    VWL::BarPtr m_bodyPanel;
    VWL::BarPtr m_firmwarePanel;
    VWL::LabelPtr m_newestValue;
    VWL::LabelPtr m_installedValue;
    VWL::LabelPtr m_serialValue;
    VWL::BarPtr m_deviceImage;
    VWL::LabelPtr m_deviceImageOverlay;
    VWL::BarPtr m_infoPanel;
    VWL::LabelPtr m_infoIcon;
    SpinningProgressWheelPtr m_progressWheel;
    VWL::MultilineLabelPtr m_infoLabel;
    VWL::BarPtr m_buttonPanel;
    VWL::ButtonPtr m_actionButton;
    VWL::ButtonPtr m_quitButton;
    VWL::ButtonPtr m_overlay;
    VWL::BarPtr m_overlayPanel;
    VWL::LabelPtr m_aboutTitle;
    VWL::BarPtr m_aboutInfos;
    VWL::LabelPtr m_aboutVersion;
    VWL::LabelPtr m_aboutCopyright;
    VWL::LabelPtr m_aboutFirmwareRevision;

    std::function<bool()> m_findDevice;
    std::function<bool()> m_enterUpdateMode;
    std::function<bool()> m_reenterUpdateMode;
    std::function<bool(tUpdateResultSlot&)> m_startUpdate;
    tReadDeviceInfo m_readDeviceInfo;

    eState m_state = ConnectDevice;
    tUpdateResultSlot m_updateResult{0};
    std::int32_t m_rebootWaitTicks = 0;
    std::function<void()> m_quitRequest;
};

using UpdateWizardMainWidgetPtr = std::shared_ptr<UpdateWizardMainWidget>;

} // namespace VQ::MQ4DUO
