#pragma once
// Shared by the framework tests: the test program's product module (the
// first module of the process, made before main) and a fixture that starts
// the framework on SDL's dummy video driver, which needs no display.
#include "VQ/UIA/App/AppModule.h"
#include "VQ/UIA/App/Application.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace VQ::UIA::Test {

// Its behaviour is set per test; by default init succeeds and shutdown
// releases the application.
class TestModule final : public AppModule {
public:
    bool init() override { return onInit ? onInit() : true; }
    void shutdown(bool initOk) override
    {
        if (onShutdown)
            onShutdown(initOk);
        releaseApplication();
    }
    bool wantsLocaleSetting() const override { return wantsLocale; }
    std::string languageCode(bool fromSettings) const override
    {
        return languageCodeFor ? languageCodeFor(fromSettings) : AppModule::languageCode(fromSettings);
    }
    void reset()
    {
        releaseApplication();
        onInit = {};
        onShutdown = {};
        languageCodeFor = {};
        wantsLocale = false;
        setInitOk(false);
    }

    std::function<bool()> onInit;
    std::function<void(bool)> onShutdown;
    std::function<std::string(bool)> languageCodeFor;
    bool wantsLocale = false;
};

TestModule& testModule();

// Framework up on the dummy driver; the application (if a test sets one) is
// released after the test.
class DummyVideoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the application as the module's; returns it.
    template <class A = Application>
    A& installApplication()
    {
        auto application = std::make_unique<A>();
        A& result = *application;
        testModule().setApplication(std::move(application));
        return result;
    }
};

} // namespace VQ::UIA::Test
