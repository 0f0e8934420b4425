// Without a display the updater would run where nobody sees it: it says so
// and ends with an error instead.
#include "window/RealWindowSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VQ::MQ4DUO {
namespace {

struct tNoDisplayCase {
    const char* name;
    std::vector<std::string> environment;
    const char* said;
};

TEST(UpdaterWithoutDisplay, SaysSoAndExitsWithAnError)
{
    const tNoDisplayCase cases[] = {
        {"no DISPLAY", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "no display"},
        {"a display nobody serves", {"DISPLAY=:97", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"}, "no display"},
        {"the offscreen driver", {"SDL_VIDEODRIVER=offscreen"}, "'offscreen'"},
        {"the dummy driver", {"SDL_VIDEODRIVER=dummy"}, "'dummy'"},
    };
    for (const tNoDisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        UIA::Test::ProbeProcess updater({MQ4DUO_UPDATER_PROGRAM}, c.environment);
        const int code = updater.waitForExit(std::chrono::seconds(20));
        EXPECT_EQ(code, 1);
        std::string output;
        for (const auto& line : updater.lines())
            output += line + "\n";
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
}

} // namespace
} // namespace VQ::MQ4DUO
