#pragma once
// The product module a program supplies, one per process: the framework's
// main finds it, asks it for its language and calls its init; after the loop
// it calls its shutdown in every case.
#include "VQ/UIA/App/IApplication.h"

#include <memory>
#include <string>

namespace VQ::UIA {

class AppModule {
public:
    // The first module constructed becomes the process's module.
    AppModule();
    // Releases the application as shutdown would.
    virtual ~AppModule();
    AppModule(const AppModule&) = delete;
    AppModule& operator=(const AppModule&) = delete;

    virtual bool init() = 0;
    virtual void shutdown(bool initOk) = 0;
    virtual bool wantsLocaleSetting() const { return false; }
    // The stored "Locale" setting when fromSettings (none is kept here, so
    // empty), else empty.
    virtual std::string languageCode(bool fromSettings) const;

    static AppModule* instance();

    // False when an application is already set. Otherwise keeps it, attaches
    // it, runs its init (and its shutdown(false) when that fails) and returns
    // init's result; the application stays set either way.
    bool setApplication(std::unique_ptr<IApplication> application);
    IApplication* application() const { return m_application.get(); }
    // The application's shutdown(initOk), detach, destruction.
    void releaseApplication();

    bool initOk() const { return m_initOk; }
    void setInitOk(bool ok) { m_initOk = ok; }

    // Appends the program's version ("3.22.1"); the compiled-in version
    // always exists here, so this returns true.
    static bool fileVersion(std::string& out);

private:
    bool m_initOk = false;
    std::unique_ptr<IApplication> m_application;
};

} // namespace VQ::UIA
