#include "VQ/MQ4DUO/CLI/RunHeadless.h"

#include "VQ/MQ4DUO/CLI/HeadlessUpdate.h"
#include "VQ/MQ4DUO/CLI/SleepMeter.h"
#include "VQ/MQ4DUO/CLI/StopSignals.h"
#include "VQ/MQ4DUO/CLI/VirtualQ4DuoSession.h"

#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include "VQ/GP/Clock.h"

#include <fmt/format.h>

namespace VQ::MQ4DUO::CLI {

namespace {

int runOnVirtualDevice(const tHeadlessOptions& options, std::ostream& out)
{
    VirtualDevice::VirtualQ4DuoFaults faults = VirtualDevice::faultsNamed(options.fault).value_or(
        VirtualDevice::VirtualQ4DuoFaults{});
    VirtualDevice::VirtualQ4DuoProfile profile;
    if (options.instantDevice) {
        faults = withoutBusyTime(faults);
        profile = instantProfile();
    }
    out << fmt::format("bus: the virtual device (fault: {}{}), in real time\n", options.fault,
                       options.instantDevice ? ", taking no time of its own" : "");
    VirtualQ4DuoSession session(faults, profile);
    // Made after the session and so gone before it: its device lives on the session's bus.
    MQ4DUOUpdaterUpgradeLogic logic;
    return runHeadlessUpdate(logic, &session, options, out);
}

int runOnUsb(const tHeadlessOptions& options, std::ostream& out)
{
    out << "bus: USB through libusb\n";
    MQ4DUOUpdaterUpgradeLogic logic;
    return runHeadlessUpdate(logic, nullptr, options, out);
}

} // namespace

int runHeadlessUpdate(MQ4DUOUpdaterUpgradeLogic& logic, DownloadWatch* watch, const tHeadlessOptions& options,
                      std::ostream& out)
{
    GP::Clock& realClock = GP::clock();
    SleepMeter meter(realClock);
    const GP::ScopedClock metered(meter);
    tHeadlessSetup setup;
    setup.reconnectSearches = options.reconnectSearches;
    setup.watch = watch;
    setup.meter = &meter;
    setup.ownClock = &realClock;
    setup.stop = &stopSignalReceived();

    const tHeadlessOutcome outcome = HeadlessUpdate(logic, out, setup).run();
    const int code = exitCodeOf(outcome.end);
    out << fmt::format("exit code {}\n", code);
    return code;
}

int runHeadless(const tHeadlessOptions& options, std::ostream& out)
{
    return options.virtualDevice ? runOnVirtualDevice(options, out) : runOnUsb(options, out);
}

} // namespace VQ::MQ4DUO::CLI
