// The progress wheel: one frame every second tick, only while running.
#include "VQ/MQ4DUO/UI/SpinningProgressWheel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VQ::MQ4DUO {
namespace {

// Reads the wheel's "step" attribute and gives "(none)" when it is unset, so that unset and set
// steps compare as strings.
std::string step(const SpinningProgressWheel& wheel)
{
    const std::string* value = wheel.attribute(VWL::InternedName("step"));
    return value ? *value : "(none)";
}

// After start, the first tick sets no step, and each frame then holds for two ticks. Frames 1 to
// 11 show S1 to S11 twice each, and frame 12 shows S0 once, on the 24th tick.
TEST(SpinningProgressWheel, TwentyFourTicksShowS1ToS11ThenS0)
{
    auto wheel = SpinningProgressWheel::create();
    wheel->start();
    std::vector<std::string> steps;
    for (int i = 0; i < 24; ++i) {
        wheel->onTimer();
        steps.push_back(step(*wheel));
    }
    std::vector<std::string> expected;
    expected.push_back("(none)");
    for (int frame = 1; frame <= 12; ++frame) {
        // frame % 12 turns frame 12 into "S0" and leaves the wheel at frame 0.
        const std::string name = "S" + std::to_string(frame % 12);
        expected.push_back(name);
        if (frame < 12)
            expected.push_back(name);
    }
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(wheel->frame(), 0);
    EXPECT_EQ(wheel->tickCount(), 24);
}

TEST(SpinningProgressWheel, StoppedIgnoresTicksAndRestartKeepsTheStepUntilTheSecondTick)
{
    auto wheel = SpinningProgressWheel::create();
    wheel->onTimer();
    EXPECT_EQ(wheel->tickCount(), 0) << "not started";
    // Six ticks reach frame 3, so the step is S3.
    wheel->start();
    for (int i = 0; i < 6; ++i)
        wheel->onTimer();
    EXPECT_EQ(step(*wheel), "S3");
    wheel->stop();
    wheel->onTimer();
    wheel->onTimer();
    EXPECT_EQ(step(*wheel), "S3");
    EXPECT_EQ(wheel->tickCount(), 6);

    // Restarting resets the frame and the tick count but not the step attribute, so S3 stays for
    // one more tick before S1 appears.
    wheel->start();
    EXPECT_EQ(wheel->frame(), 0);
    EXPECT_EQ(wheel->tickCount(), 0);
    wheel->onTimer();
    EXPECT_EQ(step(*wheel), "S3");
    wheel->onTimer();
    EXPECT_EQ(step(*wheel), "S1");
}

} // namespace
} // namespace VQ::MQ4DUO
