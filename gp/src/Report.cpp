/*
 * Writes report text to standard error and, when set, to an extra stream. It keeps the verbosity
 * and a set of enabled channels. The stream and channels share one mutex, while the verbosity is
 * atomic and read without it.
 */
#include "VQ/GP/Report.h"

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <set>

namespace VQ::GP {

namespace {

struct ReportState {
    std::atomic<std::uint32_t> verbosity{2};
    std::mutex mutex;
    std::FILE* stream = nullptr;
    std::set<std::string, std::less<>> channels;
};

ReportState& state()
{
    static ReportState instance;
    return instance;
}

} // namespace

// The level is ignored here; callers filter with reportLevelEnabled first. Text longer than 1023
// bytes is cut off, and a negative length from an encoding error prints nothing.
void report(int /*level*/, const char* format, ...)
{
    if (!format)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0)
        return;

    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.stream) {
            std::fputs(text, s.stream);
            std::fflush(s.stream);
        }
    }
    // Standard error always gets the text, outside the lock and without an explicit flush.
    std::fputs(text, stderr);
}

std::uint32_t verbosity()
{
    return state().verbosity.load();
}

void setVerbosity(std::uint32_t value)
{
    state().verbosity.store(value);
}

void setReportStream(std::FILE* stream)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.stream = stream;
}

void addReportChannel(std::string channel)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.channels.insert(std::move(channel));
}

void clearReportChannels()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.channels.clear();
}

bool reportChannelEnabled(std::string_view channel)
{
    auto& s = state();
    // Channels count only at verbosity 0 or 1; above that every channel reads as disabled.
    if (verbosity() > 1)
        return false;
    std::lock_guard lock(s.mutex);
    return s.channels.contains(channel);
}

bool reportLevelEnabled(int level)
{
    // A level passes when it is at least the verbosity. With the default 2, level 1 is off and
    // levels 2 and up are on.
    return level >= 0 && verbosity() <= static_cast<std::uint32_t>(level);
}

} // namespace VQ::GP
