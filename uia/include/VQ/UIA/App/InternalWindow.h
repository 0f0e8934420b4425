#pragma once
// The application's hidden receiver of posted work and delayed calls. Posted
// callables are swapped out of the pending batch under the lock and run
// without it, in the order of posting; work posted by running work lands in
// the next batch. A delayed call runs once, on the user-interface thread.
#include "VQ/UIA/App/PlatformTimers.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace VQ::UIA {

class InternalWindow {
public:
    InternalWindow();
    ~InternalWindow();
    InternalWindow(const InternalWindow&) = delete;
    InternalWindow& operator=(const InternalWindow&) = delete;

    // "UIA_InternalWindow_" and a random version-4 UUID, one per process.
    const std::string& name() const { return m_name; }

    // Any thread.
    void post(std::function<void()> work);
    void callAfter(std::uint64_t& id, std::int64_t delayMicroseconds, std::function<void()> call);
    void cancelCall(std::uint64_t id);

    // User-interface thread: one posted-work message.
    void runPostedWork();
    // User-interface thread: the delayed call's timer fired.
    void onTimer(std::uint64_t id);
    PlatformTimers& timers() { return m_timers; }

private:
    std::string m_name;
    std::mutex m_queueLock;
    std::vector<std::function<void()>> m_pending;
    std::mutex m_callLock;
    std::map<std::uint64_t, std::function<void()>> m_calls;
    std::uint64_t m_nextCallId = 0;
    PlatformTimers m_timers;
};

// The random version-4 UUID of this process, in its 36-character form.
const std::string& processUuid();

} // namespace VQ::UIA
