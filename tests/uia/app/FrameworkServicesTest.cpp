/*
 * Tests framework services on SDL's dummy video driver: message boxes that cannot be shown, window
 * icons loaded from registered resources, async events posted from other threads, waking a
 * sleeping loop, sorting hand-over text into paths and addresses with UTF-8 to UTF-16 conversion,
 * and the single-instance guard. The DummyVideoTest fixture starts the framework before each test
 * and shuts it down after. Delay arguments to callAfter are in microseconds, so 5'000'000 is the 5
 * s named below.
 */
#include "app/TestIcon.h"
#include "app/UiaTestSupport.h"

#include "VQ/GP/MessageBox.h"
#include "VQ/GP/ResourceRegistry.h"
#include "VQ/UIA/App/AsyncEventTargets.h"
#include "VQ/UIA/App/Framework.h"
#include "VQ/UIA/App/SingleInstanceGuard.h"
#include "VQ/UIA/Window/StandaloneWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace VQ::UIA {
namespace {

using GP::eMessageBoxAnswer;
using GP::eMessageBoxButtons;

class FrameworkServicesTest : public Test::DummyVideoTest {};

TEST_F(FrameworkServicesTest, MessageBoxThatCannotBeShownAnswersNoNeverTheDefaultYes)
{
    // SDL's dummy driver has no message boxes.
    EXPECT_EQ(GP::messageBox("Go on?", eMessageBoxButtons::YesNo, eMessageBoxAnswer::Yes), eMessageBoxAnswer::No);
    EXPECT_EQ(GP::messageBox("Go on?", eMessageBoxButtons::OKCancel, eMessageBoxAnswer::OK), eMessageBoxAnswer::Cancel);
    // Taken down here to reach the fallback path, and brought up again at the end so the fixture's
    // TearDown finds a running framework as in every other test.
    exitFramework();
    // Without the framework the platform base's fallback takes the default.
    EXPECT_EQ(GP::messageBox("Go on?", eMessageBoxButtons::YesNo, eMessageBoxAnswer::Yes), eMessageBoxAnswer::Yes);
    ASSERT_TRUE(initFramework());
}

TEST_F(FrameworkServicesTest, IconComesFromTheEmbeddedPngAndAnythingElseIsRefused)
{
    installApplication();
    // Begins with a GIF signature rather than a PNG one.
    static const std::uint8_t notAPng[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    auto& resources = GP::ResourceRegistry::instance();
    resources.add("ICON", 901u, VQ::UIA::Test::kTestIconPng, sizeof VQ::UIA::Test::kTestIconPng);
    resources.add("ICON", 902u, notAPng, sizeof notAPng);
    resources.add("ICON", 903u, VQ::UIA::Test::kTestIconPng, 40); // cut short
    StandaloneWindow window;
    // Fails because the window has not been created yet.
    EXPECT_FALSE(window.setIcon(901)); // no native window yet
    WindowCreateParams params;
    params.flags = CreateFlag::kSize;
    params.rect = {0, 0, 50, 50};
    ASSERT_TRUE(window.create(params));
    EXPECT_TRUE(window.setIcon(901));
    EXPECT_FALSE(window.setIcon(902));
    EXPECT_FALSE(window.setIcon(903));
    EXPECT_FALSE(window.setIcon(904)); // missing
    window.destroy();
}

TEST_F(FrameworkServicesTest, AsyncEventReachesATargetOnlyWhileItIsRegistered)
{
    struct tTarget final : EventTarget {
        bool handleEvent(int code, void*) override
        {
            codes.push_back(code);
            return true;
        }
        std::vector<int> codes;
    } target;
    Application& app = installApplication();
    // Only code 7 has a target, so the event posted to code 8 goes nowhere.
    registerAsyncTarget(7, &target);
    // The thread is joined before run, so both events are queued before the loop starts.
    std::thread([] {
        postAsyncEvent(7, 501);
        postAsyncEvent(8, 502);
    }).join();
    // Runs on the loop; the target is unregistered before 503 is posted, so 501 is the only code
    // that reaches it.
    app.post([&] {
        unregisterAsyncTarget(7);
        postAsyncEvent(7, 503);
        app.quit();
    });
    app.run();
    EXPECT_EQ(target.codes, (std::vector<int>{501}));
}

TEST_F(FrameworkServicesTest, OtherThreadsWakeASleepingLoopWithWorkAndDelayedCalls)
{
    Application& app = installApplication();
    std::vector<std::string> log;
    std::uint64_t safety = 0;
    // Ends the loop after 5 s if the wake-ups never arrive; the delayed call cancels it once the
    // test has succeeded.
    app.callAfter(safety, 5'000'000, [&] {
        log.push_back("safety");
        app.quit();
    });
    // The loop has nothing to do for 5 s: it sleeps until the thread comes.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        app.post([&] { log.push_back("posted"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::uint64_t id = 0;
        // A 20 ms delay registered from another thread must still wake the loop, which would
        // otherwise sleep until the 5 s safety call.
        app.callAfter(id, 20'000, [&] {
            log.push_back("delayed");
            app.cancelCall(safety);
            app.quit();
        });
    });
    app.run();
    other.join();
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "delayed"}));
}

TEST(HandOver, PathsAndAddressesAreToldApartAndMalformedTextIsRefused)
{
    // Text with a slash counts as a path; a bare file name, an address with a scheme, or text with
    // an embedded NUL does not.
    EXPECT_TRUE(HandOver::isPath("/tmp/image.bin"));
    EXPECT_TRUE(HandOver::isPath("firmware/image.bin"));
    EXPECT_TRUE(HandOver::isPath("/tmp"));
    EXPECT_FALSE(HandOver::isPath("image.bin"));
    EXPECT_FALSE(HandOver::isPath("https://example.com/a/b"));
    EXPECT_FALSE(HandOver::isPath(std::string_view("/tmp/a\0b", 8)));
    EXPECT_EQ(HandOver::tagFor("/tmp/image.bin"), HandOver::kPath);
    EXPECT_EQ(HandOver::tagFor("https://example.com/a"), HandOver::kUrl);
    // The address pattern takes nearly any text: a single word travels as one,
    // but a line end after the fragment mark does not.
    EXPECT_EQ(HandOver::tagFor("image.bin"), HandOver::kUrl);
    EXPECT_TRUE(HandOver::matchesUrlPattern("a\nb?c\nd#ef"));
    EXPECT_FALSE(HandOver::matchesUrlPattern("page#top\n"));
    EXPECT_FALSE(HandOver::matchesUrlPattern("page#a\rb"));
    EXPECT_EQ(HandOver::tagFor("page#a\nb"), HandOver::kActivate);
    // Long text from another process is checked without deep recursion.
    EXPECT_TRUE(HandOver::matchesUrlPattern(std::string(1 << 20, 'x')));

    EXPECT_EQ(HandOver::toUtf16("/tmp/\xC3\xA9\xF0\x9F\x98\x80"), std::u16string(u"/tmp/\u00E9\U0001F600"));
    EXPECT_FALSE(HandOver::toUtf16("\xC3"));         // cut short
    EXPECT_FALSE(HandOver::toUtf16("\xC0\xAF"));     // overlong '/'
    EXPECT_FALSE(HandOver::toUtf16("\xED\xA0\x80")); // a lone surrogate
    EXPECT_FALSE(HandOver::toUtf16("\xFF"));
}

TEST(SingleInstanceGuardTest, WithoutAnApplicationThereIsNothingToGuard)
{
    // A plain TEST installs no application, so the guard has nothing to protect and returns false.
    EXPECT_FALSE(guardSingleInstance("guard-without-application", 0));
}

} // namespace
} // namespace VQ::UIA
