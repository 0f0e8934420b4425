#pragma once
// Ctrl-C (SIGINT) and termination requests (SIGTERM) for the command-line
// updater: the first one asks the update to end cleanly (a download ends
// between two blocks with the device resting in DFU mode; one whose data is
// all sent finishes); a second one ends the process at once, as the default
// action of the signal would.
#include <atomic>

namespace VQ::MQ4DUO::CLI {

// Installs the handlers; safe to call more than once.
void installStopSignals();

// Set by the first signal; never set when the handlers are not installed.
const std::atomic<bool>& stopSignalReceived();

} // namespace VQ::MQ4DUO::CLI
