#pragma once
// The whole update as the wizard will drive it, without a window: find the
// device, read its details, switch it to DFU mode, start the update thread,
// poll its result every 40 ms, then search once a second for the restarted
// device and compare its revision. Each step is printed as it happens, and
// the time of each phase at the end.
#include "VQ/MQ4DUO/CLI/DownloadWatch.h"
#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"
#include "VQ/MQ4DUO/CLI/SleepMeter.h"
#include "VQ/MQ4DUO/CLI/UpdateEvents.h"

#include "VQ/MQ4DUO/DeviceDetails.h"
#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"

#include "VQ/GP/Clock.h"

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::MQ4DUO::CLI {

struct tHeadlessSetup {
    int reconnectSearches = 300;
    // Bus-side progress of the download, when the bus can be watched.
    DownloadWatch* watch = nullptr;
    // The logic's sleeps, for telling waiting from working time.
    const SleepMeter* meter = nullptr;
    // The driver's own polling waits, kept out of the meter; null: GP::clock().
    GP::Clock* ownClock = nullptr;
    // Set when the user asks to stop (a signal); null: never.
    const std::atomic<bool>* stop = nullptr;
    // The device with this serial number; empty: the one found first.
    std::string serial;
    // Where it is on the bus, when a listing told; only reported.
    std::string location;
    // Only tell whether an update is available.
    bool checkOnly = false;
    // Asked before anything is sent; false ends without an update. Empty: no question.
    std::function<bool(const tDeviceDetails&)> confirm;
    // JSON Lines for scripts; null: none.
    UpdateEvents* events = nullptr;
};

class HeadlessUpdate {
public:
    HeadlessUpdate(MQ4DUOUpdaterUpgradeLogic& logic, std::ostream& out, tHeadlessSetup setup);

    tHeadlessOutcome run();

private:
    struct tPhase {
        std::string name;
        GP::Clock::duration wall{};
        std::optional<GP::Clock::duration> waiting;
    };

    tHeadlessOutcome updateFoundDevice(const tDeviceDetails& found);
    tHeadlessOutcome switchFailed(const tDeviceDetails& found);
    tHeadlessOutcome unusableDevice(const tDeviceProblem& problem);
    tHeadlessOutcome followUpdate();
    tHeadlessOutcome stoppedBeforeDownload(const char* where);
    std::int32_t awaitResult(const tUpdateResultSlot& result);
    bool stopRequested() const;
    void reportProgress(tDownloadProgress& shown);
    void recordThreadPhases(GP::Clock::time_point startedAt, GP::Clock::time_point resultAt);
    tHeadlessOutcome awaitRestartedDevice();
    bool find();
    void announcePhase(std::string_view name);

    void say(std::string_view text);
    void endPhase(std::string name);
    void addPhase(std::string name, GP::Clock::time_point from, GP::Clock::time_point to);
    void printPhases();

    MQ4DUOUpdaterUpgradeLogic& m_logic;
    std::ostream& m_out;
    const tHeadlessSetup m_setup;
    GP::Clock& m_ownClock;
    GP::Clock::time_point m_start;
    GP::Clock::time_point m_phaseStart;
    std::vector<tPhase> m_phases;
    std::string m_serial; // of the device being updated, for the events
};

std::string describeResult(std::int32_t result);

} // namespace VQ::MQ4DUO::CLI
