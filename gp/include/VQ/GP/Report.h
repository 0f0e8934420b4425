#pragma once
// printf-style diagnostics with levels 0 to 3. Every report goes to standard
// error (this platform's debugger output) and, when one is set, to a report
// stream. Reports never change a result.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace VQ::GP {

// Formats into 1024 bytes; longer texts are cut.
void report(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// 2 unless changed: lower values let more through.
std::uint32_t verbosity();
void setVerbosity(std::uint32_t value);

// An extra destination, written under a lock and flushed; null for none.
void setReportStream(std::FILE* stream);

void addReportChannel(std::string channel);
void clearReportChannels();

// Gate of channel-bound reports (class "USBDevice"): the verbosity is at most
// 1 and the channel is in the report channel set.
bool reportChannelEnabled(std::string_view channel);

// Gate of level-bound reports (class "DFUDevice"): the verbosity is at most
// the level.
bool reportLevelEnabled(int level);

} // namespace VQ::GP
