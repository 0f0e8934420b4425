#include "VQ/MQ4DUO/CLI/StopSignals.h"

#include <signal.h>
#include <unistd.h>

namespace VQ::MQ4DUO::CLI {

namespace {

std::atomic<bool> received{false};
static_assert(std::atomic<bool>::is_always_lock_free, "touched from a signal handler");

void onStopSignal(int signalNumber)
{
    if (received.exchange(true)) {
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    static const char notice[] =
        "\nstopping: the update ends at the next safe point (signal again to quit at once)\n";
    const ssize_t ignored = ::write(STDERR_FILENO, notice, sizeof notice - 1);
    (void)ignored;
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
    return received;
}

} // namespace VQ::MQ4DUO::CLI
