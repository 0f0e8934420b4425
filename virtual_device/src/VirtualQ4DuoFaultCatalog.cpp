/*
 * Builds a fixed catalog of named fault setups for the virtual device and looks them up by name.
 * Each entry begins as a default-constructed VirtualQ4DuoFaults, and the helper `with` applies one
 * lambda's changes to it. An entry therefore differs from a healthy device only in the fields its
 * lambda sets. namedFaults builds the catalog on first call and hands out a view over it, and
 * faultsNamed searches that view and returns a copy of the matching setup.
 */
#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include <chrono>
#include <vector>

namespace VQ::VirtualDevice {

namespace {

// Block index shared by the middle-block stall, no-response, error and disconnect entries.
constexpr std::uint32_t kMiddleBlock = 43;
// Used as the index of the last data block by the stall-last-block and error-last-block entries.
constexpr std::uint32_t kLastBlock = 87;

// Default-constructs the faults, lets the lambda change them in place, and returns the result by
// value.
template <typename Change>
VirtualQ4DuoFaults with(Change change)
{
    VirtualQ4DuoFaults faults;
    change(faults);
    return faults;
}

std::vector<tNamedFault> makeCatalog()
{
    using F = VirtualQ4DuoFaults;
    // Entries keep this order in namedFaults. Names are not checked for duplicates, so faultsNamed
    // finds only the first of equal names.
    return {
        {"none", "a healthy device", {}},
        {"absent", "no device on the bus", with([](F& f) { f.absent = true; })},
        {"starts-in-dfu-mode", "already in DFU mode at start", with([](F& f) { f.startsInDfuMode = true; })},
        {"refuses-detach", "DFU_DETACH stalls", with([](F& f) { f.refusesDetach = true; })},
        {"wont-detach-itself", "waits for a USB reset after DFU_DETACH",
         with([](F& f) { f.willDetach = false; })},
        {"stays-away-after-detach", "never comes back after detach",
         with([](F& f) { f.staysAwayAfterDetach = true; })},
        {"other-serial-in-dfu-mode", "comes back in DFU mode with another serial number",
         with([](F& f) { f.otherSerialInDfuMode = "MQ4D-999999"; })},
        {"stays-away-after-update", "never comes back after the download",
         with([](F& f) { f.staysAwayAfterUpdate = true; })},
        {"other-serial-after-update", "comes back after the update with another serial number",
         with([](F& f) { f.otherSerialAfterUpdate = "MQ4D-999999"; })},
        {"old-revision-after-update", "comes back after the update with the old revision",
         with([](F& f) { f.otherRevisionAfterUpdate = 0x0028; })},
        {"stall-first-block", "stalls the first block", with([](F& f) { f.stallAtBlock = 0; })},
        {"stall-middle-block", "stalls a block in the middle", with([](F& f) { f.stallAtBlock = kMiddleBlock; })},
        {"stall-last-block", "stalls the last data block", with([](F& f) { f.stallAtBlock = kLastBlock; })},
        {"no-response-middle-block", "never finishes a block in the middle",
         with([](F& f) { f.noResponseAtBlock = kMiddleBlock; })},
        {"error-first-block", "errWRITE after the first block", with([](F& f) { f.errorAfterBlock = 0; })},
        {"error-middle-block", "errWRITE after a block in the middle",
         with([](F& f) { f.errorAfterBlock = kMiddleBlock; })},
        {"error-last-block", "errWRITE after the last data block",
         with([](F& f) { f.errorAfterBlock = kLastBlock; })},
        {"disconnect-mid-download", "drops off the bus in the middle of the download",
         with([](F& f) { f.disconnectAtBlock = kMiddleBlock; })},
        {"manifestation-error", "the image does not take (errVERIFY)",
         with([](F& f) { f.manifestationError = Dfu::errVerify; })},
        {"not-manifestation-tolerant", "restarts by itself after manifestation",
         with([](F& f) { f.manifestationTolerant = false; })},
        {"waits-for-reset-after-manifestation", "not manifestation tolerant: waits for the host's USB reset",
         with([](F& f) {
             // Clearing this flag alone is the restarts-by-itself case; adding the next flag makes
             // the device wait for the host's USB reset instead.
             f.manifestationTolerant = false;
             f.waitsForResetAfterManifestation = true;
         })},
        {"pulled-mid-download", "unplugged in the middle of a download that erases its firmware",
         with([](F& f) {
             // Pairs the mid-download disconnect with erasing the firmware, so the device is left
             // without firmware when it drops off.
             f.disconnectAtBlock = kMiddleBlock;
             f.erasesFirmwareOnDownload = true;
         })},
        {"left-in-dfu-error", "left by an interrupted update: DFU mode, dfuERROR, errFIRMWARE",
         with([](F& f) { f.startsWithFirmwareErased = true; })},
        {"no-permission", "the device node may not be opened", with([](F& f) { f.noPermission = true; })},
        {"held-by-another-program", "another program holds the DFU interface",
         with([](F& f) { f.heldByAnotherProgram = true; })},
        {"transfer-size-0", "wTransferSize 0", with([](F& f) { f.transferSize = 0; })},
        {"transfer-size-8191", "wTransferSize 8191", with([](F& f) { f.transferSize = 8191; })},
        {"transfer-size-8192", "wTransferSize 8192", with([](F& f) { f.transferSize = 8192; })},
        {"slow-poll", "bwPollTimeout 5000 ms for every block",
         with([](F& f) { f.pollTimeout = std::chrono::milliseconds(5000); })},
    };
}

} // namespace

std::span<const tNamedFault> namedFaults()
{
    // A function-local static is initialised once, with C++11 thread-safe initialisation. The
    // vector is never changed afterwards, so the returned span stays valid for the rest of the
    // program.
    static const std::vector<tNamedFault> catalog = makeCatalog();
    return catalog;
}

std::optional<VirtualQ4DuoFaults> faultsNamed(std::string_view name)
{
    for (const auto& entry : namedFaults()) {
        // Exact, case-sensitive comparison of the whole name.
        if (entry.name == name)
            return entry.faults;
    }
    // An unknown name gives no value rather than a healthy setup; callers ask for "none" to get a
    // healthy device.
    return std::nullopt;
}

} // namespace VQ::VirtualDevice
