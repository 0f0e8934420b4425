/*
 * Decides which trace channels print and writes their lines to stderr. A process-wide mode, held
 * atomically, and a mutex-guarded set of enabled names are shared by every caller. A leading '+'
 * on a channel forces printing, and a leading '-' changes how the mode treats the channel. Set
 * entries match a channel's full name or any dot-separated prefix of it.
 */
#include "VQ/GP/Trace.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

namespace VQ::GP {

namespace {

struct TraceState {
    std::atomic<int> mode{TraceOff};
    std::mutex mutex;
    std::set<std::string, std::less<>> entries;
};

TraceState& state()
{
    static TraceState instance;
    return instance;
}

bool inTraceSet(std::string_view name)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.entries.contains(name))
        return true;
    // Tries each prefix that ends before a dot, so an entry of 'GP' or 'GP.VolumeInfo' enables
    // 'GP.VolumeInfo.rescanInternal'.
    for (auto dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
        if (s.entries.contains(name.substr(0, dot)))
            return true;
    }
    return false;
}

} // namespace

void setTraceMode(int mode)
{
    state().mode.store(mode);
}

int traceMode()
{
    return state().mode.load();
}

void addTraceEntry(std::string name)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.entries.insert(std::move(name));
}

void clearTraceSet()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

bool traceEnabled(std::string_view channel)
{
    // Empty and '+'-prefixed channels print in every mode, TraceOff included.
    if (channel.empty() || channel.front() == '+')
        return true;
    const bool minus = channel.front() == '-';
    switch (traceMode()) {
    case TraceListed:
        return inTraceSet(minus ? channel.substr(1) : channel);
    case TraceUnlessMinus:
        // In this mode unmarked channels always print, while '-' channels print only when they are
        // listed under their name without the '-'.
        return !minus || inTraceSet(channel.substr(1));
    default:
        return false;
    }
}

void trace(std::string_view channel, std::string_view message)
{
    if (!traceEnabled(channel))
        return;
    // The marker only picks the rule and is dropped from the printed name, so '-GP.X' prints as
    // 'GP.X: message'.
    if (!channel.empty() && (channel.front() == '+' || channel.front() == '-'))
        channel.remove_prefix(1);
    std::string line;
    line.reserve(channel.size() + message.size() + 3);
    line.append(channel).append(": ").append(message).append("\n");
    // One write, so that lines of different threads do not interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace VQ::GP
