#pragma once
// How the command-line updater's end becomes its exit code. 0 means only one
// thing: the device has revision 0.2.9 now. Scripts rely on these numbers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace VQ::MQ4DUO::CLI {

enum class eHeadlessEnd {
    updated,          // back after the update with revision 0.2.9
    alreadyCurrent,   // found with revision 0.2.9, nothing to do
    newerRevision,    // found with a revision above 0.2.9, nothing to do
    noDevice,
    updateModeFailed, // not open in DFU mode with a usable transfer size
    notInDfuMode,     // result -1
    downloadFailed,   // result -2
    cameBackWrong,    // result 1, back with another revision
    notBack,          // result 1, not back within the searches
    noPermission,     // present, but its node may not be opened
    deviceBusy,       // present, but another program holds its interface
    unusableTransferSize, // announces a transfer size no download can use; left alone
    stopped,          // ended on a signal at a safe point
    updateAvailable,  // --check, or the user said no to the question
};

struct tHeadlessOutcome {
    eHeadlessEnd end = eHeadlessEnd::noDevice;
    std::int32_t result = 0;  // the update result, when an update ran
    std::string revision;     // the device's last known revision text
};

enum eHeadlessExitCode : int {
    exitUpdated = 0,
    exitCameBackWrong = 1, // the wizard's "error 1"
    exitUsage = 2,
    exitNoDevice = 3,
    exitUpdateModeFailed = 4,
    exitNotInDfuMode = 5,  // result -1
    exitDownloadFailed = 6, // result -2
    exitNewerRevision = 7,
    exitNoPermission = 8,
    exitDeviceBusy = 9,
    exitUpdateAvailable = 10,
    exitUnusableTransferSize = 11,
    exitStopped = 130,     // by SIGINT or SIGTERM, as a shell reports an interrupted command
};

int exitCodeOf(eHeadlessEnd end);

// A stable word for scripts ("updated", "no-permission", ...).
std::string_view endName(eHeadlessEnd end);

// For the usage text: each code with what it means.
std::span<const std::pair<int, std::string_view>> exitCodeMeanings();

} // namespace VQ::MQ4DUO::CLI
