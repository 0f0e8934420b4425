/*
 * Holds the process's application object and a process-wide pointer to the first module created.
 * setApplication attaches and initialises one application; releaseApplication shuts it down,
 * detaches it and destroys it, which the destructor does too. fileVersion reports the version
 * string the build defines.
 */
#include "VQ/UIA/App/AppModule.h"

#ifndef VQ_FILE_VERSION
#error "the build passes the program's version as VQ_FILE_VERSION"
#endif

namespace VQ::UIA {

namespace {

AppModule* g_module = nullptr;

} // namespace

AppModule::AppModule()
{
    // Only the first module becomes the instance; later ones leave the pointer as it is.
    if (!g_module)
        g_module = this;
}

AppModule::~AppModule()
{
    releaseApplication();
    if (g_module == this)
        g_module = nullptr;
}

std::string AppModule::languageCode(bool /*fromSettings*/) const { return {}; }

AppModule* AppModule::instance() { return g_module; }

bool AppModule::setApplication(std::unique_ptr<IApplication> application)
{
    // A second application or a null one is refused without touching the current one.
    if (m_application || !application)
        return false;
    m_application = std::move(application);
    m_application->attachModule(this);
    const bool ok = m_application->init();
    // A failed init is shut down at once, but the application stays held until releaseApplication.
    if (!ok)
        m_application->shutdown(false);
    return ok;
}

void AppModule::releaseApplication()
{
    if (!m_application)
        return;
    m_application->shutdown(m_initOk);
    m_application->attachModule(nullptr);
    // Cleared before the destruction, so that nothing the application's
    // destructor calls finds a half-destroyed application.
    std::unique_ptr<IApplication> application = std::move(m_application);
    application.reset();
}

bool AppModule::fileVersion(std::string& out)
{
    // The version is appended, so the caller's existing text is kept in front of it.
    out.append(VQ_FILE_VERSION);
    return true;
}

} // namespace VQ::UIA
