#include "VQ/MQ4DUO/Shell/MQ4DUOUpdaterAppModule.h"

#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"
#include "VQ/MQ4DUO/Shell/FirmwareUpdaterApp.h"
#include "VQ/MQ4DUO/Shell/ProductDescription.h"

#include "VQ/GP/Init.h"
#include "VQ/UIA/App/Framework.h"
#include "VQ/UIA/App/VideoDriver.h"
#include "VQ/VWL/Resource/ManagerContainer.h"

#include <cstdio>

namespace VQ::MQ4DUO {

MQ4DUOUpdaterAppModule::MQ4DUOUpdaterAppModule() : MQ4DUOUpdaterAppModule(tVariant{}) {}

MQ4DUOUpdaterAppModule::MQ4DUOUpdaterAppModule(tVariant variant) : m_variant(std::move(variant)) {}

MQ4DUOUpdaterAppModule::~MQ4DUOUpdaterAppModule() { releaseProgramObjects(); }

bool MQ4DUOUpdaterAppModule::init()
{
    // Each layer reports its own failure; only a missing display stops here.
    GP::Init_GP(kProgramTitle);
    const bool frameworkStarted = UIA::initFramework();
    if (!displayUsable(frameworkStarted))
        return false;
    VWL::initWidgetLibrary();
    VWL::ManagerContainer::setSkinFolderAllowed(true);

    m_upgradeLogic = createLogic();
    m_description = makeProductDescription(*m_upgradeLogic);
    if (!m_variant.windowTitle.empty())
        m_description->windowTitle = m_variant.windowTitle;
    if (!m_variant.instanceId.empty())
        m_description->instanceId = m_variant.instanceId;
    return setApplication(createApplication(*m_description));
}

// Without a display the window would open where nobody sees it, and the
// program would wait for a click that cannot come.
bool MQ4DUOUpdaterAppModule::displayUsable(bool frameworkStarted)
{
    if (!m_variant.requireVisibleDisplay)
        return true;
    if (frameworkStarted && !UIA::videoDriverHeadless())
        return true;
    m_noDisplay = true;
    if (frameworkStarted)
        std::fprintf(stderr, "%s: no display: only the video driver '%s' is available, which shows nothing\n",
                     kProgramTitle, UIA::videoDriverName().c_str());
    else
        std::fprintf(stderr, "%s: no display: the window system cannot be reached (is DISPLAY set?)\n",
                     kProgramTitle);
    return false;
}

void MQ4DUOUpdaterAppModule::shutdown(bool /*initOk*/)
{
    releaseProgramObjects();
    VWL::exitWidgetLibrary();
    UIA::exitFramework();
    if (GP::initialisedGP())
        GP::Exit_GP();
}

void MQ4DUOUpdaterAppModule::releaseProgramObjects()
{
    // The wizard owns the slot the update thread writes last: the thread
    // ends before the application (and the wizard) goes.
    if (m_upgradeLogic)
        m_upgradeLogic->finishUpdateThread();
    releaseApplication();
    m_description.reset();
    m_upgradeLogic.reset();
}

std::unique_ptr<MQ4DUOUpdaterUpgradeLogic> MQ4DUOUpdaterAppModule::createLogic()
{
    return std::make_unique<MQ4DUOUpdaterUpgradeLogic>();
}

std::unique_ptr<UIA::IApplication> MQ4DUOUpdaterAppModule::createApplication(FirmwareUpdaterDescription& description)
{
    return std::make_unique<FirmwareUpdaterApp>(&description);
}

} // namespace VQ::MQ4DUO
