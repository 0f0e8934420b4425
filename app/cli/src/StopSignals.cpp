/*
 * Handles SIGINT and SIGTERM in two modes, chosen by whether a DownloadGuard is alive. Outside a
 * download the first signal sets the stop flag and prints a notice, and the second ends the
 * process. During a download, signals are counted from the guard's start: the first only warns,
 * the second sets the flag, and any later one ends the process. The handler touches only lock-free
 * atomics and write, which can be used from a signal handler.
 */
#include "VQ/MQ4DUO/CLI/StopSignals.h"

#include <signal.h>
#include <unistd.h>

namespace VQ::MQ4DUO::CLI {

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<bool> downloading{false};
std::atomic<int> signalsTaken{0};
std::atomic<int> signalsAtDownloadStart{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "touched from a signal handler");

// write is used instead of stdio because stdio is not async-signal-safe; a short or failed write
// is ignored.
void say(const char* text, std::size_t length)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, length);
    (void)ignored;
}

// Restores the default action and raises the signal again, so the process ends the way it would
// have with no handler installed.
void endAtOnce(int signalNumber)
{
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void onStopSignal(int signalNumber)
{
    // Every signal is counted, in both modes, so a download can measure its signals from the count
    // at its start.
    const int taken = signalsTaken.fetch_add(1) + 1;
    if (!downloading.load()) {
        // The flag is also already set after a stop during a download, so the first signal after
        // that download ends quits at once.
        if (stopRequested.exchange(true)) {
            endAtOnce(signalNumber);
            return;
        }
        static const char notice[] =
            "\nstopping: the update ends at the next safe point (signal again to quit at once)\n";
        say(notice, sizeof notice - 1);
        return;
    }
    // Counted from the download's start: a signal before it has already stopped it.
    switch (taken - signalsAtDownloadStart.load()) {
    // With one signal before the download, the guard records 1; the next signal makes taken 2, the
    // difference is 1, and only the warning is printed.
    case 1: {
        static const char warning[] =
            "\nthe firmware is being downloaded: stopping now leaves the device in update mode (DFU mode)\n"
            "until the updater runs again. Signal again to stop the download after the current block.\n";
        say(warning, sizeof warning - 1);
        return;
    }
    case 2: {
        stopRequested = true;
        static const char notice[] =
            "\nstopping the download after the current block (signal again to quit at once)\n";
        say(notice, sizeof notice - 1);
        return;
    }
    default:
        endAtOnce(signalNumber);
    }
}

} // namespace

void installStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the update's own waits end by the flag.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

const std::atomic<bool>& stopSignalReceived()
{
    return stopRequested;
}

DownloadGuard::DownloadGuard()
{
    // The count is stored before downloading is set, so a signal arriving between the two steps is
    // handled in stop mode and not measured against an old count.
    signalsAtDownloadStart = signalsTaken.load();
    downloading = true;
}

DownloadGuard::~DownloadGuard()
{
    downloading = false;
}

} // namespace VQ::MQ4DUO::CLI
