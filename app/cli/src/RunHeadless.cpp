/*
 * Runs the updater without a window, either on the USB bus or on a bus of virtual devices, and
 * returns a process exit code. runHeadless picks the bus, and runOnBus reads the device list once
 * and then lists, updates the device with the given serial, updates every listed device, or
 * refuses when several are connected. updateOne builds a tHeadlessSetup around a SleepMeter that
 * is scoped in as the clock, runs HeadlessUpdate, and reports the exit code as text and, when a
 * JSON stream is given, as a result event. updateAll calls updateOne in turn and keeps the first
 * code that is not exitUpdated.
 */
#include "VQ/MQ4DUO/CLI/RunHeadless.h"

#include "VQ/MQ4DUO/CLI/DeviceListing.h"
#include "VQ/MQ4DUO/CLI/HeadlessExitCode.h"
#include "VQ/MQ4DUO/CLI/HeadlessUpdate.h"
#include "VQ/MQ4DUO/CLI/LogicDownloadWatch.h"
#include "VQ/MQ4DUO/CLI/SleepMeter.h"
#include "VQ/MQ4DUO/CLI/StopSignals.h"
#include "VQ/MQ4DUO/CLI/UpdateEvents.h"
#include "VQ/MQ4DUO/CLI/VirtualQ4DuoSession.h"

#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include "VQ/GP/Clock.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <fmt/format.h>

namespace VQ::MQ4DUO::CLI {

namespace {

int updateOne(DownloadWatch* watch, const tHeadlessOptions& options, const tCliOutput& output,
              const std::string& serial, const std::string& location = {})
{
    // Taken before the meter is scoped in, so setup.ownClock and the meter both refer to the clock
    // that was current before the update.
    GP::Clock& realClock = GP::clock();
    SleepMeter meter(realClock);
    const GP::ScopedClock metered(meter);
    std::optional<UpdateEvents> events;
    // Events exist only when a JSON stream is given, and setup.events stays null otherwise.
    if (output.json)
        events.emplace(*output.json);
    tHeadlessSetup setup;
    setup.reconnectSearches = options.reconnectSearches;
    setup.watch = watch;
    setup.meter = &meter;
    setup.ownClock = &realClock;
    setup.stop = &stopSignalReceived();
    setup.serial = serial;
    setup.location = location;
    setup.checkOnly = options.check;
    // With options.yes the confirm callback is left null, even when the output supplies one.
    setup.confirm = options.yes ? nullptr : output.confirm;
    setup.events = events ? &*events : nullptr;

    tHeadlessOutcome outcome;
    {
        // Gone before the bus session: its device lives on the session's bus.
        MQ4DUOUpdaterUpgradeLogic logic;
        // Without a view of the bus, the device layer's own count.
        LogicDownloadWatch counted(logic);
        // Only the real bus arrives here with no watch; setup.watch may then point at `counted`,
        // so setup must not be used once this block ends.
        if (!setup.watch)
            setup.watch = &counted;
        outcome = HeadlessUpdate(logic, output.messages, setup).run();
    }
    const int code = exitCodeOf(outcome.end);
    output.messages << fmt::format("exit code {}\n", code) << std::flush;
    // The serial is the one passed in, so it is empty when the device was found by search rather
    // than named.
    if (events)
        events->result(code, endName(outcome.end), serial, outcome.revision);
    return code;
}

// The table always goes to messages, and JSON adds one device event per listed device; an empty
// list gives exitNoDevice.
int listOnly(const std::vector<tListedDevice>& devices, const tCliOutput& output)
{
    printDeviceTable(devices, output.messages);
    if (output.json) {
        UpdateEvents events(*output.json);
        for (const tListedDevice& device : devices)
            events.device(device);
    }
    return devices.empty() ? exitNoDevice : exitUpdated;
}

// Only called for devices that are not usable: busy maps to exitDeviceBusy and every other access
// value to exitNoPermission.
int accessCode(eDeviceAccess access)
{
    return access == eDeviceAccess::busy ? exitDeviceBusy : exitNoPermission;
}

// One after another; the first failure's code, after all were tried.
int updateAll(DownloadWatch* watch, const tHeadlessOptions& options, const tCliOutput& output,
              const std::vector<tListedDevice>& devices)
{
    int first = exitUpdated;
    // Keeps the first failure only: for codes exitUpdated, exitDeviceBusy, exitNoPermission in
    // that order the result is exitDeviceBusy, and later successes change nothing.
    const auto note = [&first](int code) {
        if (first == exitUpdated)
            first = code;
    };
    for (const tListedDevice& device : devices) {
        // Checked between devices, so the current device finishes first; a stop then returns
        // exitStopped even when an earlier device failed.
        if (stopSignalReceived().load())
            return exitStopped;
        if (device.access != eDeviceAccess::usable) {
            output.messages << fmt::format("skipped: the device at USB {} cannot be used ({})\n", device.location,
                                           accessText(device.access));
            note(accessCode(device.access));
            continue;
        }
        output.messages << fmt::format("device {} at USB {}\n", device.serial, device.location) << std::flush;
        note(updateOne(watch, options, output, device.serial, device.location));
    }
    return first;
}

int runOnBus(DownloadWatch* watch, const tHeadlessOptions& options, const tCliOutput& output)
{
    if (options.list)
        return listOnly(listDevices(), output);
    const std::vector<tListedDevice> devices = listDevices();
    // A serial that is not in the listing is still tried, with an empty location.
    if (!options.serial.empty()) {
        const auto listed = std::ranges::find(devices, options.serial, &tListedDevice::serial);
        return updateOne(watch, options, output, options.serial, listed != devices.end() ? listed->location : "");
    }
    // With --all but no devices, control falls through to the search below, which then gets an
    // empty location.
    if (options.all && !devices.empty())
        return updateAll(watch, options, output, devices);
    // Nothing is updated here: the table is printed so the user can pick a serial.
    if (devices.size() > 1) {
        printDeviceTable(devices, output.messages);
        output.messages << "several devices are connected: choose one with --serial S, or update all with --all\n";
        return exitUsage;
    }
    // Without a serial, as the window does: the search also tells why a device cannot be used.
    return updateOne(watch, options, output, {}, devices.size() == 1 ? devices.front().location : "");
}

// An unknown fault name gives default faults; with instantDevice the device has no poll time and
// no manifestation or re-enumeration delay. Serials count up from 123, giving MQ4D-000123,
// MQ4D-000124 and so on.
std::vector<std::shared_ptr<VirtualDevice::VirtualQ4Duo>> makeVirtualDevices(const tHeadlessOptions& options)
{
    VirtualDevice::VirtualQ4DuoFaults faults = VirtualDevice::faultsNamed(options.fault).value_or(
        VirtualDevice::VirtualQ4DuoFaults{});
    VirtualDevice::VirtualQ4DuoProfile profile;
    if (options.instantDevice) {
        faults = withoutBusyTime(faults);
        profile = instantProfile();
    }
    std::vector<std::shared_ptr<VirtualDevice::VirtualQ4Duo>> devices;
    // A count of zero or less gives an empty vector.
    for (int i = 0; i < options.virtualDevices; ++i) {
        VirtualDevice::VirtualQ4DuoProfile own = profile;
        own.serialNumber = fmt::format("MQ4D-{:06}", 123 + i);
        devices.push_back(std::make_shared<VirtualDevice::VirtualQ4Duo>(own, faults));
    }
    return devices;
}

int runOnVirtualDevice(const tHeadlessOptions& options, const tCliOutput& output)
{
    output.messages << fmt::format("bus: {} (fault: {}{}), in real time\n",
                                   options.virtualDevices == 1 ? std::string("the virtual device")
                                                               : fmt::format("{} virtual devices", options.virtualDevices),
                                   options.fault, options.instantDevice ? ", taking no time of its own" : "");
    // The session serves as the download watch, so updateOne never falls back to
    // LogicDownloadWatch on this path.
    VirtualQ4DuoSession session(makeVirtualDevices(options));
    return runOnBus(&session, options, output);
}

} // namespace

int runHeadless(const tHeadlessOptions& options, std::ostream& out)
{
    // Plain text only: no JSON stream and no confirm callback.
    return runHeadless(options, tCliOutput{out, nullptr, {}});
}

int runHeadless(const tHeadlessOptions& options, const tCliOutput& output)
{
    if (options.virtualDevice)
        return runOnVirtualDevice(options, output);
    output.messages << "bus: USB through libusb\n";
    return runOnBus(nullptr, options, output);
}

} // namespace VQ::MQ4DUO::CLI
