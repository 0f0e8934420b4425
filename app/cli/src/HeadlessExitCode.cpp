/*
 * Turns the updater's end into the number a script sees and into a stable word, and holds the
 * table of meanings the usage text prints. Several ends share one code: updated and alreadyCurrent
 * both give 0, and cameBackWrong and notBack both give 1. The switches have no default, so a
 * compiler can warn when an enumerator is added without a case.
 */
#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"

#include <array>

namespace VQ::MQ4DUO::CLI {

int exitCodeOf(eHeadlessEnd end)
{
    switch (end) {
    // Both ends give 0, since either way the device now has the newest revision.
    case eHeadlessEnd::updated:
    case eHeadlessEnd::alreadyCurrent:
        return exitUpdated;
    case eHeadlessEnd::newerRevision:
        return exitNewerRevision;
    case eHeadlessEnd::noDevice:
        return exitNoDevice;
    case eHeadlessEnd::updateModeFailed:
        return exitUpdateModeFailed;
    case eHeadlessEnd::notInDfuMode:
        return exitNotInDfuMode;
    case eHeadlessEnd::downloadFailed:
        return exitDownloadFailed;
    // A wrong revision and no return at all both give 1, the wizard's "error 1".
    case eHeadlessEnd::cameBackWrong:
    case eHeadlessEnd::notBack:
        return exitCameBackWrong;
    case eHeadlessEnd::noPermission:
        return exitNoPermission;
    case eHeadlessEnd::deviceBusy:
        return exitDeviceBusy;
    case eHeadlessEnd::unusableTransferSize:
        return exitUnusableTransferSize;
    case eHeadlessEnd::stopped:
        return exitStopped;
    case eHeadlessEnd::updateAvailable:
        return exitUpdateAvailable;
    }
    // Reached only for a value outside the enumeration; it gives 1 rather than 0, so an unknown
    // end never reads as success.
    return exitCameBackWrong;
}

std::string_view endName(eHeadlessEnd end)
{
    switch (end) {
    case eHeadlessEnd::updated:
        return "updated";
    case eHeadlessEnd::alreadyCurrent:
        return "already-current";
    case eHeadlessEnd::newerRevision:
        return "newer-revision";
    case eHeadlessEnd::noDevice:
        return "no-device";
    case eHeadlessEnd::updateModeFailed:
        return "update-mode-failed";
    case eHeadlessEnd::notInDfuMode:
        return "not-in-dfu-mode";
    case eHeadlessEnd::downloadFailed:
        return "download-failed";
    case eHeadlessEnd::cameBackWrong:
        return "came-back-wrong";
    case eHeadlessEnd::notBack:
        return "not-back";
    case eHeadlessEnd::noPermission:
        return "no-permission";
    case eHeadlessEnd::deviceBusy:
        // The words are not the enumerator names: deviceBusy is "busy" and stopped is
        // "interrupted". Scripts match these exact words.
        return "busy";
    case eHeadlessEnd::unusableTransferSize:
        return "unusable-transfer-size";
    case eHeadlessEnd::stopped:
        return "interrupted";
    case eHeadlessEnd::updateAvailable:
        return "update-available";
    }
    return "unknown";
}

std::span<const std::pair<int, std::string_view>> exitCodeMeanings()
{
    // The table has 13 entries, one per exit code, in ascending order from 0 to 130; a new code
    // needs both a new entry and a larger size.
    static constexpr std::array<std::pair<int, std::string_view>, 13> kMeanings{{
        {exitUpdated, "the device has revision 0.2.9 (updated now, or it already had it)"},
        {exitCameBackWrong, "result 1, but the device came back with another revision or not at all"},
        {exitUsage, "the command line was not understood"},
        {exitNoDevice, "no device found"},
        {exitUpdateModeFailed, "the device could not be switched to DFU mode (power-cycle it and retry)"},
        {exitNotInDfuMode, "result -1: the device was not in DFU mode when the update was to start"},
        {exitDownloadFailed, "result -2: the download failed and was aborted"},
        {exitNewerRevision, "the device has a newer revision than 0.2.9; nothing was done"},
        {exitNoPermission, "the device is present but this user may not open it (udev rule missing)"},
        {exitDeviceBusy, "the device is in use by another program"},
        {exitUpdateAvailable, "an update is available and was not installed (--check, or the question answered no)"},
        {exitUnusableTransferSize, "the device announces a transfer size no download can use; it was left alone"},
        {exitStopped, "stopped by SIGINT or SIGTERM at a safe point; a rerun continues"},
    }};
    // The array has static storage, so the returned span stays valid after the call.
    return kMeanings;
}

} // namespace VQ::MQ4DUO::CLI
