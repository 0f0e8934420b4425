#pragma once
// Named trace channels. A channel whose name is empty or starts with "+" is
// always written; the others depend on the trace mode and the trace set.
// Output goes to standard error (this platform's console and debugger).
#include <string>
#include <string_view>

namespace VQ::GP {

enum eTraceMode : int {
    TraceOff = 0,
    // Names are checked against the set; a leading "-" is ignored.
    TraceListed = 1,
    // Names without a leading "-" are written; those with one are checked
    // against the set without it.
    TraceUnlessMinus = 2,
};

void setTraceMode(int mode);
int traceMode();

// A set entry enables the channel of that name and every channel below it in
// the dotted hierarchy: "GP.Volume" enables "GP.Volume.scan", not "GP.Volumes".
void addTraceEntry(std::string name);
void clearTraceSet();

bool traceEnabled(std::string_view channel);

// Writes "<channel without its leading + or ->: <message>\n" when enabled.
void trace(std::string_view channel, std::string_view message);

} // namespace VQ::GP
