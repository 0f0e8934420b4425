/*
 * Defines the process's test module and the setup and teardown of the dummy-driver fixture.
 */
#include "app/UiaTestSupport.h"

#include "VQ/UIA/App/Framework.h"
#include "VQ/UIA/App/MessageQueue.h"
#include "VQ/UIA/Window/WindowLifetime.h"

#include <cstdlib>

namespace VQ::UIA::Test {

namespace {
// Constructed before main: the process's module.
TestModule g_module;
} // namespace

TestModule& testModule() { return g_module; }

void DummyVideoTest::SetUp()
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(initFramework());
}

void DummyVideoTest::TearDown()
{
    // Releases the application first, then sweeps retired windows, then shuts the framework down.
    testModule().reset();
    DETAIL::sweepRetiredWindows();
    exitFramework();
}

} // namespace VQ::UIA::Test
