#pragma once
// Ctrl-C (SIGINT) and termination requests (SIGTERM) for the command-line
// updater. Outside a download the first one asks the update to end at the
// next safe point and a second one ends the process at once, as the default
// action of the signal would. During a download the first one only warns:
// a second one ends the download between two blocks (the device rests in DFU
// mode and a rerun continues), and a third ends the process at once.
#include <atomic>

namespace VQ::MQ4DUO::CLI {

// Installs the handlers; safe to call more than once.
void installStopSignals();

// Set when the update is to stop; never set when the handlers are not installed.
const std::atomic<bool>& stopSignalReceived();

// While one lives, a download is on its way.
class DownloadGuard {
public:
    DownloadGuard();
    ~DownloadGuard();
    DownloadGuard(const DownloadGuard&) = delete;
    DownloadGuard& operator=(const DownloadGuard&) = delete;
};

} // namespace VQ::MQ4DUO::CLI
