#pragma once
// The updater's product module: brings up the platform base, the framework
// and the widget library, creates the upgrade logic, the description that
// binds it and the application, and takes them down in the reverse order.
#include "VQ/MQ4DUO/FirmwareUpdaterDescription.h"
#include "VQ/UIA/App/AppModule.h"

#include <memory>
#include <string>

namespace VQ::MQ4DUO {

class MQ4DUOUpdaterUpgradeLogic;

class MQ4DUOUpdaterAppModule : public UIA::AppModule {
public:
    // What another build of the same program changes (the demonstration on
    // the virtual device).
    struct tVariant {
        std::string windowTitle; // empty: the product's
        std::string instanceId;  // empty: the product's
        // Off only where no person has to see the window (tests on SDL's
        // dummy driver).
        bool requireVisibleDisplay = true;
    };

    MQ4DUOUpdaterAppModule();
    explicit MQ4DUOUpdaterAppModule(tVariant variant);
    ~MQ4DUOUpdaterAppModule() override;

    // Before init.
    void setVariant(tVariant variant) { m_variant = std::move(variant); }
    const tVariant& variant() const { return m_variant; }

    bool init() override;
    void shutdown(bool initOk) override;

    // The process's exit code: 1 when no display could be used, else 0.
    int exitCode() const { return m_noDisplay ? 1 : 0; }
    FirmwareUpdaterDescription* description() const { return m_description.get(); }
    MQ4DUOUpdaterUpgradeLogic* upgradeLogic() const { return m_upgradeLogic.get(); }

protected:
    virtual std::unique_ptr<MQ4DUOUpdaterUpgradeLogic> createLogic();
    virtual std::unique_ptr<UIA::IApplication> createApplication(FirmwareUpdaterDescription& description);

private:
    bool displayUsable(bool frameworkStarted);
    void releaseProgramObjects();

    tVariant m_variant;
    std::unique_ptr<MQ4DUOUpdaterUpgradeLogic> m_upgradeLogic;
    std::unique_ptr<FirmwareUpdaterDescription> m_description;
    bool m_noDisplay = false;
};

} // namespace VQ::MQ4DUO
