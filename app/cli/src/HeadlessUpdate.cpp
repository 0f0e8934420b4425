/*
 * Drives one device through the update. run searches for the device and reads its details;
 * updateFoundDevice then ends early (nothing to do, --check, a declined question or a stop) or
 * switches the device to DFU mode. followUpdate starts the update thread, awaitResult polls the
 * result slot every 40 ms, and awaitRestartedDevice searches once a second for the restarted
 * device. Every message passes through say with the seconds since construction. Phases are chained
 * because addPhase moves m_phaseStart to the end of each one. The watch, meter, events, stop flag
 * and confirm callback may each be absent.
 */
#include "VQ/MQ4DUO/CLI/HeadlessUpdate.h"

#include "VQ/MQ4DUO/CLI/StopSignals.h"
#include "VQ/MQ4DUO/DeviceProblemAdvice.h"
#include "VQ/MQ4DUO/FirmwareImage.h"
#include "VQ/MQ4DUO/RevisionRules.h"

#include "VQ/VHL2/TargetDevice.h"

#include <chrono>
#include <utility>

#include <fmt/format.h>

namespace VQ::MQ4DUO::CLI {

namespace {

using namespace std::chrono_literals;

// The 40 ms interval sets the pace of the other counts: 25 ticks make about 1 s and 1500 ticks
// about 60 s.
constexpr auto kPollInterval = 40ms;      // the wizard's timer
constexpr int kTicksPerReport = 25;       // progress once a second
constexpr int kTicksPerThreadCheck = 1500; // once a minute: did the thread end silently?
constexpr auto kSearchInterval = 1s;

double seconds(GP::Clock::duration d)
{
    // Converts a clock duration to floating-point seconds for printing.
    return std::chrono::duration<double>(d).count();
}

} // namespace

std::string describeResult(std::int32_t result)
{
    switch (result) {
    case updateDownloaded:
        return "image downloaded, the device restarts";
    case updateNotInDfuMode:
        return "the device was not in DFU mode";
    case updateDownloadFailed:
        return "the download failed and was aborted";
    case updateStopped:
        return "stopped between two blocks on request";
    // Any other value lands here, including updateRunning, which awaitResult returns when the
    // thread ended silently.
    default:
        return "unknown";
    }
}

HeadlessUpdate::HeadlessUpdate(MQ4DUOUpdaterUpgradeLogic& logic, std::ostream& out, tHeadlessSetup setup)
    : m_logic(logic)
    , m_out(out)
    , m_setup(setup)
    , m_ownClock(setup.ownClock ? *setup.ownClock : GP::clock())
    , m_start(m_ownClock.now())
    , m_phaseStart(m_start)
    , m_serial(m_setup.serial)
{
}

tHeadlessOutcome HeadlessUpdate::run()
{
    announcePhase("search");
    say(m_setup.serial.empty() ? std::string("searching for the Mixora Q4 Duo")
                               : fmt::format("searching for the Mixora Q4 Duo with serial {}", m_setup.serial));
    const bool found = find();
    // The details are read before the found check, so the search phase also covers the reading
    // time; they are used only when a device was found.
    const tDeviceDetails details = readDeviceDetails(m_logic);
    endPhase("search");
    if (!found) {
        // A device that is present but refuses us is reported with its problem, not as no device.
        if (m_logic.lastProblem().kind != eDeviceProblem::none)
            return unusableDevice(m_logic.lastProblem());
        say("no device found");
        return {eHeadlessEnd::noDevice, 0, "-"};
    }
    // DFU mode is told by the product ID the device reports.
    const bool dfuMode = details.info.productId == VHL2::TargetDevice::dfuModeProductId;
    m_serial = details.info.serialNumber;
    say(fmt::format("found: {} {}, serial {}, revision {}{}", details.info.manufacturer, details.info.product,
                    details.info.serialNumber, details.installedRevision, dfuMode ? ", in DFU mode" : ""));
    if (m_setup.events) {
        tListedDevice listed;
        // The location comes only from the setup and stays empty when no listing supplied it.
        listed.location = m_setup.location;
        listed.dfuMode = dfuMode;
        listed.serial = details.info.serialNumber;
        listed.revision = details.installedRevision;
        listed.updateNeeded = details.updateNeeded;
        m_setup.events->device(listed);
    }
    const tHeadlessOutcome outcome = updateFoundDevice(details);
    printPhases();
    return outcome;
}

bool HeadlessUpdate::find()
{
    return m_setup.serial.empty() ? m_logic.findDevice() : m_logic.findDeviceWithSerial(m_setup.serial);
}

void HeadlessUpdate::announcePhase(std::string_view name)
{
    if (m_setup.events)
        m_setup.events->phase(name, m_serial);
}

bool HeadlessUpdate::stopRequested() const
{
    return m_setup.stop && m_setup.stop->load();
}

tHeadlessOutcome HeadlessUpdate::updateFoundDevice(const tDeviceDetails& found)
{
    // When no update is needed, an equal revision means already current and any other revision is
    // treated as newer. For example, 0.3.0 against 0.2.9 gives newerRevision and exit 7.
    if (!found.updateNeeded) {
        const bool current = found.installedRevision == found.newestRevision;
        say(current ? "up to date: nothing to do"
                    : fmt::format("revision {} is newer than {}: nothing to do", found.installedRevision,
                                  found.newestRevision));
        return {current ? eHeadlessEnd::alreadyCurrent : eHeadlessEnd::newerRevision, 0, found.installedRevision};
    }
    // The check comes before the question, so --check never asks anything.
    if (m_setup.checkOnly) {
        say(fmt::format("an update from {} to {} is available", found.installedRevision, found.newestRevision));
        return {eHeadlessEnd::updateAvailable, 0, found.installedRevision};
    }
    // A declined question ends like --check, as updateAvailable with exit 10, and nothing is sent.
    if (m_setup.confirm && !m_setup.confirm(found)) {
        say("not updated: the device is as it was");
        return {eHeadlessEnd::updateAvailable, 0, found.installedRevision};
    }
    // A stop is honored only at safe points: here before the detach, and again after DFU mode is
    // reached but before any block is sent.
    if (stopRequested())
        return stoppedBeforeDownload("nothing was sent; the device is as it was");
    announcePhase("detach");
    say(fmt::format("update to {} needed; detaching into DFU mode (up to about 20 s)", found.newestRevision));
    const bool inUpdateMode = m_logic.enterUpdateMode();
    // The phase name covers both steps because enterUpdateMode detaches the device and then waits
    // for DFU mode.
    endPhase("detach+wait for DFU mode");
    if (!inUpdateMode)
        return switchFailed(found);
    say("in DFU mode");
    if (stopRequested())
        return stoppedBeforeDownload("the device waits in DFU mode; no block was sent");
    return followUpdate();
}

tHeadlessOutcome HeadlessUpdate::switchFailed(const tDeviceDetails& found)
{
    const tDeviceProblem& problem = m_logic.lastProblem();
    if (problem.kind != eDeviceProblem::none) {
        tHeadlessOutcome outcome = unusableDevice(problem);
        // The rerun hint is skipped for an unusable transfer size, because such a device is left
        // alone rather than updated.
        if (problem.kind != eDeviceProblem::unusableTransferSize)
            say("the device waits in DFU mode: after the fix, run the updater again and it continues from there");
        // The revision read before the switch replaces the "-" that unusableDevice returns.
        outcome.revision = found.installedRevision;
        return outcome;
    }
    say("the device did not come up in DFU mode ready for a download: power-cycle it and try again");
    return {eHeadlessEnd::updateModeFailed, 0, found.installedRevision};
}

// A device that is there but cannot be used is never reported as no device.
tHeadlessOutcome HeadlessUpdate::unusableDevice(const tDeviceProblem& problem)
{
    const tProblemAdvice advice = adviseOn(problem);
    say(advice.what);
    if (!advice.fix.empty())
        say("fix: " + advice.fix);
    switch (problem.kind) {
    case eDeviceProblem::noPermission:
        return {eHeadlessEnd::noPermission, 0, "-"};
    case eDeviceProblem::heldByAnotherProgram:
        return {eHeadlessEnd::deviceBusy, 0, "-"};
    case eDeviceProblem::unusableTransferSize:
        return {eHeadlessEnd::unusableTransferSize, 0, "-"};
    // With no problem recorded the result falls back to noDevice; callers check the kind first.
    case eDeviceProblem::none:
        break;
    }
    return {eHeadlessEnd::noDevice, 0, "-"};
}

tHeadlessOutcome HeadlessUpdate::stoppedBeforeDownload(const char* where)
{
    say(fmt::format("stopped: {}; run the updater again to update the device", where));
    // Phases are printed here, so a stop still shows its timing.
    printPhases();
    return {eHeadlessEnd::stopped, 0, "-"};
}

tHeadlessOutcome HeadlessUpdate::followUpdate()
{
    // Clears any counts from an earlier download, so the progress shown belongs to this one.
    if (m_setup.watch)
        m_setup.watch->restart();
    // The slot starts as updateRunning and the update thread writes the final value into it;
    // awaitResult polls it.
    tUpdateResultSlot result{updateRunning};
    const GP::Clock::time_point startedAt = m_ownClock.now();
    announcePhase("download");
    // Before the announcement: a signal that follows it meets a download.
    std::optional<DownloadGuard> downloading(std::in_place);
    say(fmt::format("downloading {} bytes on the update thread", firmwareImageSize));
    if (!m_logic.startUpdate(result)) {
        say(fmt::format("result {}: the update thread did not start", result.load()));
        // When the thread does not start, this ends as notInDfuMode with the slot's value, and
        // exit code 5.
        return {eHeadlessEnd::notInDfuMode, result.load(), "-"};
    }
    const std::int32_t outcome = awaitResult(result);
    // The guard is dropped as soon as the result is known, so a later signal again asks for a stop
    // at a safe point instead of only warning.
    downloading.reset();
    recordThreadPhases(startedAt, m_ownClock.now());
    say(fmt::format("result {}: {}", outcome, describeResult(outcome)));
    switch (outcome) {
    case updateDownloaded:
        // When a stop arrives during or after the download, the run ends before the reconnection
        // wait, even though the image is already on the device.
        if (stopRequested()) {
            say("stopped: the image is downloaded and the device restarts with it; run the updater again to "
                "check its revision");
            return {eHeadlessEnd::stopped, outcome, "-"};
        }
        return awaitRestartedDevice();
    case updateStopped:
        say("the device rests in DFU mode, idle, without the new image: run the updater again and it downloads "
            "the image from the start");
        return {eHeadlessEnd::stopped, outcome, "-"};
    case updateDownloadFailed:
        return {eHeadlessEnd::downloadFailed, outcome, "-"};
    // Covers updateNotInDfuMode and the updateRunning that awaitResult returns for a silent end;
    // both give exit 5.
    default:
        return {eHeadlessEnd::notInDfuMode, outcome, "-"};
    }
}

std::int32_t HeadlessUpdate::awaitResult(const tUpdateResultSlot& result)
{
    tDownloadProgress shown;
    bool stopForwarded = false;
    // The tick count starts at 1, so the modulo checks fire after 25 and 1500 sleeps rather than
    // on the first pass.
    for (int tick = 1;; ++tick) {
        // The result is read before sleeping, so a finished thread returns without a further 40 ms
        // wait.
        if (const std::int32_t value = result.load(); value != updateRunning)
            return value;
        // The stop is passed to the logic only once; the logic decides where the download ends.
        if (!stopForwarded && stopRequested()) {
            say("stop requested: the download ends after the block on its way, or finishes if all are sent");
            m_logic.requestStop();
            stopForwarded = true;
        }
        m_ownClock.sleepFor(kPollInterval);
        // A report comes every 25th tick, about once a second; tick 50, for example, comes after
        // about 2 s of sleeps.
        if (tick % kTicksPerReport == 0)
            reportProgress(shown);
        // Only a thread asked to stop ends without a result; nobody asks here,
        // but a silent end must not keep us polling for ever.
        if (tick % kTicksPerThreadCheck == 0 && !m_logic.isUpdateRunning() && result.load() == updateRunning)
            return updateRunning;
    }
}

// Compares the watch's current counts with what was shown last and reports only what changed. An
// event goes out when the block count changes or the final block first appears, and shown is
// updated at the end.
void HeadlessUpdate::reportProgress(tDownloadProgress& shown)
{
    if (!m_setup.watch)
        return;
    const tDownloadProgress now = m_setup.watch->progress();
    if (now.blocksSent != shown.blocksSent)
        say(fmt::format("blocks sent: {}", now.blocksSent));
    if (m_setup.events && (now.blocksSent != shown.blocksSent || (now.finalBlockAt && !shown.finalBlockAt)))
        m_setup.events->progress(now.blocksSent, now.finalBlockAt.has_value(), m_serial);
    if (now.finalBlockAt && !shown.finalBlockAt)
        say("final block sent: manifestation");
    if (now.leftDfuModeAt && !shown.leftDfuModeAt)
        say("device told to leave DFU mode");
    shown = now;
}

// The thread's phases as the bus saw them; without a view of the bus, the
// thread's time in one piece.
void HeadlessUpdate::recordThreadPhases(GP::Clock::time_point startedAt, GP::Clock::time_point resultAt)
{
    // With no watch the progress stays empty, so the thread's time is recorded as one phase.
    const tDownloadProgress seen = m_setup.watch ? m_setup.watch->progress() : tDownloadProgress{};
    if (!seen.leftDfuModeAt) {
        addPhase("update thread", startedAt, resultAt);
        return;
    }
    if (seen.finalBlockAt) {
        say(fmt::format("blocks sent: {}, final block sent", seen.blocksSent));
        // For example, a start at 0 s, the final block at 30 s, leaving DFU mode at 32 s and the
        // result at 35 s give a download of 30 s, manifestation of 2 s and a final sleep of 3 s.
        addPhase("download", startedAt, *seen.finalBlockAt);
        addPhase("manifestation", *seen.finalBlockAt, *seen.leftDfuModeAt);
    } else {
        say(fmt::format("blocks sent: {}, then the download failed", seen.blocksSent));
        // No final block but a recorded exit from DFU mode means the download ended early; the
        // time up to that exit is one phase.
        addPhase("download until the failure", startedAt, *seen.leftDfuModeAt);
    }
    addPhase("final sleep", *seen.leftDfuModeAt, resultAt);
}

tHeadlessOutcome HeadlessUpdate::awaitRestartedDevice()
{
    announcePhase("reconnection");
    say(fmt::format("waiting for the device to restart: one search a second, up to {}", m_setup.reconnectSearches));
    // The first search runs at once and each later one sleeps 1 s first, so 300 searches span
    // about 299 s of sleeps plus the searches themselves.
    for (int search = 0; search < m_setup.reconnectSearches; ++search) {
        if (search > 0)
            m_ownClock.sleepFor(kSearchInterval);
        if (!find())
            continue;
        const tDeviceDetails back = readDeviceDetails(m_logic);
        // The phase ends at the first successful search, whatever the revision turns out to be.
        endPhase("reconnection");
        // Any revision other than the newest, older or newer, counts as coming back wrong.
        if (back.installedRevision != back.newestRevision) {
            say(fmt::format("back with revision {}, not {}: the update failed (error 1)", back.installedRevision,
                            back.newestRevision));
            return {eHeadlessEnd::cameBackWrong, updateDownloaded, back.installedRevision};
        }
        say(fmt::format("back with revision {}, serial {}: updated", back.installedRevision,
                        back.info.serialNumber));
        return {eHeadlessEnd::updated, updateDownloaded, back.installedRevision};
    }
    endPhase("reconnection");
    say("the device did not come back (error 1)");
    // The result stays updateDownloaded, since the image was sent; only the return failed, and the
    // exit code is 1.
    return {eHeadlessEnd::notBack, updateDownloaded, "-"};
}

void HeadlessUpdate::say(std::string_view text)
{
    // The timestamp has three decimals in eight places: 12.3456 s prints as "[  12.346 s]". The
    // flush shows each step as it happens.
    m_out << fmt::format("[{:8.3f} s] {}\n", seconds(m_ownClock.now() - m_start), text) << std::flush;
}

void HeadlessUpdate::endPhase(std::string name)
{
    const GP::Clock::time_point now = m_ownClock.now();
    // The phase runs from the end of the previous one up to now.
    addPhase(std::move(name), m_phaseStart, now);
}

void HeadlessUpdate::addPhase(std::string name, GP::Clock::time_point from, GP::Clock::time_point to)
{
    tPhase phase{std::move(name), to - from, std::nullopt};
    if (m_setup.meter)
        phase.waiting = m_setup.meter->sleptBetween(from, to);
    m_phases.push_back(std::move(phase));
    m_phaseStart = to;
}

void HeadlessUpdate::printPhases()
{
    m_out << "time per phase (waiting: the logic's sleeps; working: the rest):\n";
    GP::Clock::duration total{0};
    GP::Clock::duration waiting{0};
    for (const tPhase& phase : m_phases) {
        total += phase.wall;
        // Phases without a waiting time add zero to the total waiting time.
        waiting += phase.waiting.value_or(GP::Clock::duration::zero());
        m_out << fmt::format("  {:<28}{:9.3f} s", phase.name, seconds(phase.wall));
        if (phase.waiting)
            m_out << fmt::format("   waiting {:8.3f} s, working {:7.3f} s", seconds(*phase.waiting),
                                 seconds(phase.wall - *phase.waiting));
        m_out << "\n";
    }
    m_out << fmt::format("  {:<28}{:9.3f} s", "total", seconds(total));
    // The total is split into waiting and working only when a meter was set.
    if (m_setup.meter)
        m_out << fmt::format("   waiting {:8.3f} s, working {:7.3f} s", seconds(waiting), seconds(total - waiting));
    m_out << "\n" << std::flush;
}

} // namespace VQ::MQ4DUO::CLI
