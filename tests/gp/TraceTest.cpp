/*
 * Tests how the tracing switch decides, channel by channel, and how trace lines are written. Each
 * case sets a mode and a set of entries, then asks traceEnabled about one channel. The mode and
 * set outlive a test, so TearDown puts both back. The output test captures standard error around
 * four trace calls.
 */
#include "VQ/GP/Trace.h"

#include <gtest/gtest.h>

#include <vector>

namespace VQ::GP {
namespace {

class TraceTest : public testing::Test {
protected:
    // Restores mode off and an empty set, so the next test does not inherit this one's entries.
    void TearDown() override
    {
        setTraceMode(TraceOff);
        clearTraceSet();
    }
};

struct tTraceCase {
    int mode;
    std::vector<std::string> set;
    const char* channel;
    bool enabled;
};

TEST_F(TraceTest, ChannelEnablingFollowsModeSetAndDottedPrefixes)
{
    // In TraceListed a channel's leading sign is ignored, and an entry matches the whole name or a
    // prefix ending at a dot: "GP.VolumeInfo" covers "GP.VolumeInfo.rescan" but not
    // "GP.VolumeInfoX". In TraceUnlessMinus only "-" channels are off, and they come back on when
    // their name without the sign is listed. Modes 3 and -1 enable nothing here.
    const std::vector<tTraceCase> cases = {
        {TraceOff, {}, "+X", true},
        {TraceOff, {}, "", true},
        {TraceOff, {"X"}, "X", false},
        {TraceOff, {"X"}, "-X", false},
        {TraceListed, {}, "X", false},
        {TraceListed, {"X"}, "X", true},
        {TraceListed, {"X"}, "-X", true},
        {TraceListed, {"GP"}, "GP.VolumeInfo.rescan", true},
        {TraceListed, {"GP.VolumeInfo"}, "GP.VolumeInfo.rescan", true},
        {TraceListed, {"GP.VolumeInfo"}, "GP.VolumeInfoX", false},
        {TraceListed, {"GP.Volume"}, "GP.VolumeInfo.rescan", false},
        {TraceListed, {"GP.VolumeInfo.rescan.deep"}, "GP.VolumeInfo.rescan", false},
        {TraceListed, {"GP."}, "GP.VolumeInfo", false},
        {TraceUnlessMinus, {}, "X", true},
        {TraceUnlessMinus, {}, "-X", false},
        {TraceUnlessMinus, {"X"}, "-X", true},
        {TraceUnlessMinus, {"X"}, "-X.Y", true},
        {TraceUnlessMinus, {"-X"}, "-X", false},
        {3, {"X"}, "X", false},
        {-1, {"X"}, "X", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", channel '" << c.channel << "'");
        clearTraceSet();
        for (const auto& entry : c.set)
            addTraceEntry(entry);
        setTraceMode(c.mode);
        EXPECT_EQ(traceEnabled(c.channel), c.enabled);
    }
}

TEST_F(TraceTest, WritesChannelWithoutSignThenMessageOnOneLine)
{
    setTraceMode(TraceListed);
    addTraceEntry("GP");
    testing::internal::CaptureStderr();
    // Written lines drop the leading "+" or "-". "Other" is not under "GP" and writes nothing,
    // while the empty channel is still written.
    trace("+GP.VolumeInfo.rescanInternal", "scan");
    trace("-GP.Notify", "arrival");
    trace("Other", "not written");
    trace("", "anonymous");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GP.VolumeInfo.rescanInternal: scan\nGP.Notify: arrival\n: anonymous\n");
}

} // namespace
} // namespace VQ::GP
