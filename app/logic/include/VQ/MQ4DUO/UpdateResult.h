#pragma once
// The slot through which the update thread reports to whoever started it. The
// caller owns it; the thread writes it once, as its last action, and the
// caller reads it on its timer ticks. Sequentially consistent loads and stores
// make everything the thread did before the final store visible to the reader.
#include <atomic>
#include <cstdint>

namespace VQ::MQ4DUO {

using tUpdateResultSlot = std::atomic<std::int32_t>;

// The numbers are also what the user sees as the error number of a failure.
enum eUpdateResult : std::int32_t {
    updateRunning = 0,     // started, not yet finished
    updateDownloaded = 1,  // image downloaded, device told to leave DFU mode and closed
    updateNotInDfuMode = -1,
    updateDownloadFailed = -2,
    // Ended between blocks because requestStop asked for it (the command-line
    // updater on a signal; the wizard never does): the device rests in DFU
    // mode in dfuIDLE, and a new update begins from the start.
    updateStopped = -3,
};

} // namespace VQ::MQ4DUO
