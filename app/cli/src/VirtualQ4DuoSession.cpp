/*
 * Builds a virtual bus that holds one or more VirtualQ4Duo devices and keeps it as the scoped bus
 * for as long as the session lives. Download progress is not reported by the updater but rebuilt
 * on each progress call by rescanning the bus request log, and restart clears that log so the next
 * device's update is counted from zero. Devices sit on bus 1 at ports numbered from "4".
 */
#include "VQ/MQ4DUO/CLI/VirtualQ4DuoSession.h"

#include <chrono>
#include <string>
#include <utility>

namespace VQ::MQ4DUO::CLI {

namespace {

// isDownloadRequest needs both values to match, together with the control-transfer kind.
constexpr std::uint8_t kRequestTypeOut = 0x21;
constexpr std::uint8_t kDnload = 1;
// Enough for a whole download with its status requests and what surrounds it.
constexpr std::size_t kLogCapacity = 4096;

bool isDownloadRequest(const VirtualDevice::RequestLog::tEntry& entry)
{
    return entry.kind == VirtualDevice::RequestLog::eKind::controlTransfer
        && entry.setup.requestType == kRequestTypeOut && entry.setup.request == kDnload;
}

// A zero-length download marks the final block and is not counted. Three blocks of data followed
// by an empty one give blocksSent 3 and finalBlockAt at the empty one.
void noteDownloadRequest(const VirtualDevice::RequestLog::tEntry& entry, tDownloadProgress& progress)
{
    if (entry.setup.length == 0) {
        progress.finalBlockAt = entry.at;
        return;
    }
    if (!progress.firstBlockAt)
        progress.firstBlockAt = entry.at;
    ++progress.blocksSent;
}

} // namespace

VirtualQ4DuoSession::VirtualQ4DuoSession(VirtualDevice::VirtualQ4DuoFaults faults,
                                         VirtualDevice::VirtualQ4DuoProfile profile)
    : m_device(std::make_shared<VirtualDevice::VirtualQ4Duo>(std::move(profile), std::move(faults)))
    // Nobody listens for hot-plug notifications: the updater searches on demand.
    , m_bus(VirtualDevice::HotplugAnnounce{}, kLogCapacity)
    , m_scopedBus(m_bus)
{
    // The single device sits on bus 1 at port "4".
    m_bus.attach(m_device, 1, "4");
}

VirtualQ4DuoSession::VirtualQ4DuoSession(std::vector<std::shared_ptr<VirtualDevice::VirtualQ4Duo>> devices)
    : m_device(devices.front())
    , m_bus(VirtualDevice::HotplugAnnounce{}, kLogCapacity)
    , m_scopedBus(m_bus)
{
    // Ports run "4", "5" and on in list order, and the first device is also kept as m_device.
    int port = 4;
    for (auto& device : devices)
        m_bus.attach(std::move(device), 1, std::to_string(port++));
}

void VirtualQ4DuoSession::restart()
{
    // Forgets earlier requests, so progress counts only what happens after the call.
    m_bus.clearRequestLog();
}

tDownloadProgress VirtualQ4DuoSession::progress() const
{
    tDownloadProgress progress;
    for (const auto& entry : m_bus.requestLog()) {
        // Failed download requests, with a nonzero result, are skipped. With several resets,
        // leftDfuModeAt keeps the last one.
        if (isDownloadRequest(entry) && entry.result == 0)
            noteDownloadRequest(entry, progress);
        else if (entry.kind == VirtualDevice::RequestLog::eKind::reset)
            progress.leftDfuModeAt = entry.at;
    }
    return progress;
}

VirtualDevice::VirtualQ4DuoProfile instantProfile()
{
    VirtualDevice::VirtualQ4DuoProfile profile;
    // Both waits are zero, so the virtual device's own delays add no time to an update.
    profile.manifestationTime = GP::Clock::duration::zero();
    profile.reenumerationDelay = GP::Clock::duration::zero();
    return profile;
}

VirtualDevice::VirtualQ4DuoFaults withoutBusyTime(VirtualDevice::VirtualQ4DuoFaults faults)
{
    // Only the poll timeout is changed, and every other fault is kept.
    faults.pollTimeout = std::chrono::milliseconds(0);
    return faults;
}

} // namespace VQ::MQ4DUO::CLI
