/*
 * Simulates a Q4Duo audio device in normal or DFU mode, with faults a test can set. Every public
 * method takes the mutex and first calls advance(now), so delayed events are applied in time order
 * before the request is handled: a detach time-out, the end of manifestation or a scheduled
 * return. Each arrival raises the enumeration number and rebuilds the descriptors and DFU
 * attributes from the current faults. depart takes the device off the bus and may schedule a
 * return in a given mode. In DFU mode, class requests go to the DfuFunction, and a manifested
 * image commits a new revision.
 */
#include "VQ/VirtualDevice/VirtualQ4Duo.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace VQ::VirtualDevice {

namespace {

enum eStandardRequest : std::uint8_t {
    GetStatus = 0,
    GetDescriptor = 6,
    GetConfiguration = 8,
    SetConfiguration = 9,
    GetInterface = 10,
    SetInterface = 11,
};

constexpr std::uint8_t kVendorWordRequest = 0xB3;
constexpr std::uint8_t kVendorWordRequestType = 0xC0;
constexpr std::uint16_t kVendorWordFirstIndex = 28;

// Bits 6..5 give 0 standard, 1 class and 2 vendor; bits 4..0 give 0 device, 1 interface and 2
// endpoint.
std::uint8_t requestKind(const UsbSetup& setup) { return (setup.requestType >> 5) & 0x03; }
std::uint8_t recipient(const UsbSetup& setup) { return setup.requestType & 0x1F; }

} // namespace

VirtualQ4Duo::VirtualQ4Duo(VirtualQ4DuoProfile profile, VirtualQ4DuoFaults faults)
    : m_profile(std::move(profile))
    , m_faults(std::move(faults))
    , m_revision(m_profile.revision)
    , m_serial(m_profile.serialNumber)
    , m_firmwareErased(m_faults.startsWithFirmwareErased)
    , m_dfu(m_profile.imageCapacity)
{
    // With the absent fault the device starts off the bus, and only plugIn brings it on.
    if (!m_faults.absent)
        arrive(m_faults.startsInDfuMode ? eOperatingMode::dfu : eOperatingMode::normal);
}

VirtualUsbDevice::tPresence VirtualQ4Duo::presence(time_point now)
{
    std::lock_guard lock(m_mutex);
    advance(now);
    return {m_present, m_enumeration};
}

std::optional<VirtualUsbDevice::tDescription> VirtualQ4Duo::describe(time_point now)
{
    std::lock_guard lock(m_mutex);
    advance(now);
    if (!m_present)
        return std::nullopt;
    return tDescription{m_enumeration, m_descriptors->device(), m_descriptors->configuration()};
}

std::optional<VirtualUsbDevice::time_point> VirtualQ4Duo::nextPresenceChange(time_point now)
{
    std::lock_guard lock(m_mutex);
    advance(now);
    if (!m_present)
        return m_returnAt;
    // Off the bus, the next change is the scheduled return, if any; on the bus, only a restart by
    // itself in DFU mode is foreseen.
    return m_mode == eOperatingMode::dfu ? m_dfu.pendingRestart() : std::nullopt;
}

ControlTransferResult VirtualQ4Duo::controlTransfer(std::uint32_t enumeration, const UsbSetup& setup,
                                                   std::span<std::uint8_t> data, time_point now)
{
    std::lock_guard lock(m_mutex);
    advance(now);
    // A request for an old enumeration is treated as one to a device that is no longer there.
    if (!m_present || enumeration != m_enumeration)
        return {eTransferOutcome::disconnected, 0};

    ControlTransferResult result = ControlTransferResult::stalled();
    // Class requests reach a handler only when aimed at the DFU interface; anything else,
    // including kind 3, stalls.
    switch (requestKind(setup)) {
    case 0:
        result = standardRequest(setup, data);
        break;
    case 1:
        if (addressesDfuInterface(setup))
            result = m_mode == eOperatingMode::dfu ? m_dfu.request(setup, data, now, m_faults)
                                                   : runtimeRequest(setup, data, now);
        break;
    case 2:
        result = vendorRequest(setup, data);
        break;
    default:
        break;
    }
    // Any request made while a download is under way marks the firmware erased, even if the
    // download is later aborted. The next arrival is then forced into DFU mode.
    if (m_mode == eOperatingMode::dfu && m_faults.erasesFirmwareOnDownload && m_dfu.downloadInProgress())
        m_firmwareErased = true;
    // A disconnect fault takes the device off the bus with no return.
    if (result.outcome == eTransferOutcome::disconnected)
        depart(now, std::nullopt);
    // Applies effects already due: with a zero reenumerationDelay, a detach leaves and returns
    // within this one call.
    advance(now);
    return result;
}

bool VirtualQ4Duo::reset(std::uint32_t enumeration, time_point now)
{
    std::lock_guard lock(m_mutex);
    advance(now);
    if (!m_present || enumeration != m_enumeration)
        return false;
    if (m_mode == eOperatingMode::dfu) {
        // A reset ends DFU mode: the device returns in normal mode after reenumerationDelay,
        // unless it should stay away after an update.
        leaveDfuMode(now);
    } else if (m_runtimeState == Dfu::appDetach) {
        depart(now, m_faults.staysAwayAfterDetach ? std::nullopt : std::optional(eOperatingMode::dfu));
    }
    // A reset in plain normal operation changes nothing the host could see.
    return true;
}

void VirtualQ4Duo::setFaults(const VirtualQ4DuoFaults& faults)
{
    std::lock_guard lock(m_mutex);
    // New faults take effect at once for checks made per request, but descriptors and DFU
    // attributes change only at the next arrival.
    m_faults = faults;
}

VirtualQ4DuoFaults VirtualQ4Duo::faults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

void VirtualQ4Duo::unplug(time_point now)
{
    std::lock_guard lock(m_mutex);
    advance(now);
    // An unplugged device does not come back on its own, even if a return was scheduled.
    depart(now, std::nullopt);
}

void VirtualQ4Duo::plugIn(time_point now, eOperatingMode mode)
{
    std::lock_guard lock(m_mutex);
    advance(now);
    // Plugging in a device that is already present does nothing.
    if (!m_present)
        arrive(mode);
}

std::optional<eOperatingMode> VirtualQ4Duo::mode(time_point now)
{
    std::lock_guard lock(m_mutex);
    advance(now);
    return m_present ? std::optional(m_mode) : std::nullopt;
}

std::optional<Dfu::eState> VirtualQ4Duo::dfuState(time_point now)
{
    std::lock_guard lock(m_mutex);
    advance(now);
    if (!m_present)
        return std::nullopt;
    return m_mode == eOperatingMode::dfu ? m_dfu.state() : m_runtimeState;
}

VirtualUsbDevice::eHostAccess VirtualQ4Duo::hostAccess() const
{
    std::lock_guard lock(m_mutex);
    if (m_faults.noPermission)
        return eHostAccess::noPermission;
    return m_faults.heldByAnotherProgram ? eHostAccess::heldByAnotherProgram : eHostAccess::open;
}

bool VirtualQ4Duo::firmwareErased() const
{
    std::lock_guard lock(m_mutex);
    return m_firmwareErased;
}

std::uint16_t VirtualQ4Duo::firmwareRevision() const
{
    std::lock_guard lock(m_mutex);
    return m_revision;
}

std::string VirtualQ4Duo::serialNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_serial;
}

std::vector<std::uint8_t> VirtualQ4Duo::receivedImage() const
{
    std::lock_guard lock(m_mutex);
    return m_dfu.image();
}

std::uint32_t VirtualQ4Duo::completedUpdates() const
{
    std::lock_guard lock(m_mutex);
    return m_updates;
}

// Applies, in order, what the device did on its own up to now.
void VirtualQ4Duo::advance(time_point now)
{
    while (true) {
        if (m_present && m_mode == eOperatingMode::dfu) {
            // The restart time, not now, is passed on, so the timeline stays true. If
            // manifestation ends at 10 s with a 1 s reenumerationDelay and the call comes at 12 s,
            // the device leaves at 10 s and is back in normal mode, arrived at 11 s, within this
            // same call.
            const auto events = m_dfu.advance(now, m_faults);
            if (events.imageManifested)
                commitUpdate();
            if (events.restartedAt) {
                leaveDfuMode(*events.restartedAt);
                // The loop runs again because a restart can make a return already due.
                continue;
            }
        } else if (m_present && m_runtimeState == Dfu::appDetach && now >= m_detachDeadline) {
            // appDETACH falls back to appIDLE when no reset comes before wDetachTimeOut.
            m_runtimeState = Dfu::appIdle; // no reset came in time
        }
        if (!m_present && m_returnAt && *m_returnAt <= now) {
            arrive(m_returnMode);
            continue;
        }
        return;
    }
}

void VirtualQ4Duo::arrive(eOperatingMode mode)
{
    // Without firmware to run, only the DFU-mode code in the boot loader starts.
    if (m_firmwareErased)
        mode = eOperatingMode::dfu;
    m_present = true;
    // Each arrival gets a new enumeration number, so handles and requests for the old one see the
    // device as gone.
    ++m_enumeration;
    m_mode = mode;
    m_returnAt.reset();
    m_configuration = 1;
    m_runtimeState = Dfu::appIdle;
    m_manifestedThisVisit = false;
    // The device restarts by itself after manifestation only if it will detach and does not wait
    // for a reset.
    m_attributes = {m_faults.transferSize, m_faults.manifestationTolerant, m_faults.willDetach,
                    m_faults.willDetach && !m_faults.waitsForResetAfterManifestation, m_profile.manifestationTime};
    const bool dfu = mode == eOperatingMode::dfu;
    // The serial-in-DFU fault changes only the serial shown in DFU mode; m_serial stays as it is.
    const std::string& serial = dfu && m_faults.otherSerialInDfuMode ? *m_faults.otherSerialInDfuMode : m_serial;
    m_descriptors.emplace(m_profile, m_faults, mode, m_revision, serial);
    // With erased firmware, the DFU function starts in dfuERROR with errFIRMWARE.
    if (dfu && m_firmwareErased)
        m_dfu.startInError(m_attributes, Dfu::errFirmware);
    else if (dfu)
        m_dfu.start(m_attributes);
}

void VirtualQ4Duo::depart(time_point at, std::optional<eOperatingMode> returnMode)
{
    m_present = false;
    // Any earlier scheduled return is dropped; only a returnMode schedules a new one, at at +
    // reenumerationDelay.
    m_returnAt.reset();
    if (returnMode) {
        m_returnAt = at + m_profile.reenumerationDelay;
        m_returnMode = *returnMode;
    }
}

void VirtualQ4Duo::leaveDfuMode(time_point at)
{
    // Only a visit that manifested an image can stay away; otherwise the device returns in normal
    // mode.
    const bool staysAway = m_faults.staysAwayAfterUpdate && m_manifestedThisVisit;
    depart(at, staysAway ? std::nullopt : std::optional(eOperatingMode::normal));
}

void VirtualQ4Duo::commitUpdate()
{
    // The revision fault, when set, overrides the profile's revision after an update. Descriptors
    // show the new revision and serial from the next arrival, when they are rebuilt.
    m_revision = m_faults.otherRevisionAfterUpdate.value_or(m_profile.revisionAfterUpdate);
    if (m_faults.otherSerialAfterUpdate)
        m_serial = *m_faults.otherSerialAfterUpdate;
    ++m_updates;
    m_manifestedThisVisit = true;
    m_firmwareErased = false;
}

bool VirtualQ4Duo::addressesDfuInterface(const UsbSetup& setup) const
{
    // wIndex must match the DFU interface number, which is 0 in DFU mode and kRuntimeDfuInterface
    // otherwise.
    return recipient(setup) == 1 && setup.index == m_descriptors->dfuInterface();
}

ControlTransferResult VirtualQ4Duo::standardRequest(const UsbSetup& setup, std::span<std::uint8_t> data)
{
    const bool toInterface = recipient(setup) == 1;
    switch (setup.request) {
    case GetDescriptor:
        // bmRequestType must match exactly; 0x80 is a device-to-host standard request to the
        // device.
        if (setup.requestType == 0x80)
            return getDescriptor(setup, data);
        break;
    case GetStatus:
        // Device, interface and endpoint recipients all get two zero bytes.
        if (setup.deviceToHost() && recipient(setup) <= 2)
            return answer(std::array<std::uint8_t, 2>{0, 0}, data); // bus-powered, no remote wake-up
        break;
    case GetConfiguration:
        if (setup.requestType == 0x80)
            return answer(std::array<std::uint8_t, 1>{m_configuration}, data);
        break;
    case SetConfiguration:
        // Value 0 unconfigures and 1 selects the only configuration; GET_CONFIGURATION returns the
        // stored value.
        if (setup.requestType == 0x00 && setup.value <= 1) {
            m_configuration = static_cast<std::uint8_t>(setup.value);
            return ControlTransferResult::completed();
        }
        break;
    case GetInterface:
        if (setup.requestType == 0x81 && m_descriptors->hasInterface(static_cast<std::uint8_t>(setup.index)))
            return answer(std::array<std::uint8_t, 1>{0}, data);
        break;
    case SetInterface:
        // Every interface has only its alternate setting 0.
        if (setup.requestType == 0x01 && toInterface && setup.value == 0
            && m_descriptors->hasInterface(static_cast<std::uint8_t>(setup.index)))
            return ControlTransferResult::completed();
        break;
    default:
        break;
    }
    return ControlTransferResult::stalled();
}

ControlTransferResult VirtualQ4Duo::getDescriptor(const UsbSetup& setup, std::span<std::uint8_t> data) const
{
    // wValue holds the type in the high byte and the index in the low byte, so 0x0302 asks for
    // string 2.
    const auto type = static_cast<std::uint8_t>(setup.value >> 8);
    const auto index = static_cast<std::uint8_t>(setup.value & 0xFF);
    switch (type) {
    case 1:
        if (index == 0)
            return answer(m_descriptors->device(), data);
        break;
    case 2:
        if (index == 0)
            return answer(m_descriptors->configuration(), data);
        break;
    case 3:
        // Like most devices, it answers in its one language whatever is asked.
        if (const auto text = m_descriptors->string(index); !text.empty())
            return answer(text, data);
        break;
    default:
        break; // no other speeds, no BOS
    }
    return ControlTransferResult::stalled();
}

ControlTransferResult VirtualQ4Duo::vendorRequest(const UsbSetup& setup, std::span<std::uint8_t> data) const
{
    const auto& words = m_profile.vendorWords;
    // Only normal mode answers. wIndex 28 maps to the first vendor word, so 30 reads the third,
    // sent low byte first.
    if (m_mode != eOperatingMode::normal || setup.requestType != kVendorWordRequestType
        || setup.request != kVendorWordRequest || setup.index < kVendorWordFirstIndex
        || setup.index >= kVendorWordFirstIndex + words.size())
        return ControlTransferResult::stalled();
    const std::uint16_t word = words[setup.index - kVendorWordFirstIndex];
    return answer(std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(word & 0xFF),
                                             static_cast<std::uint8_t>(word >> 8)},
                 data);
}

// The run-time DFU interface: detach, and the optional status requests.
ControlTransferResult VirtualQ4Duo::runtimeRequest(const UsbSetup& setup, std::span<std::uint8_t> data,
                                                  time_point now)
{
    switch (setup.request) {
    case Dfu::Detach:
        // A refused detach stalls.
        if (setup.requestType != Dfu::requestTypeOut || m_faults.refusesDetach)
            break;
        // A device that will detach leaves at once and, unless it stays away, returns in DFU mode
        // after reenumerationDelay. One that will not waits in appDETACH for a reset until
        // wDetachTimeOut milliseconds pass.
        if (m_attributes.willDetach) {
            depart(now, m_faults.staysAwayAfterDetach ? std::nullopt : std::optional(eOperatingMode::dfu));
        } else {
            m_runtimeState = Dfu::appDetach;
            m_detachDeadline = now + std::chrono::milliseconds(m_profile.detachTimeout);
        }
        return ControlTransferResult::completed();
    case Dfu::GetStatus:
        if (setup.requestType == Dfu::requestTypeIn)
            return answer(std::array<std::uint8_t, Dfu::statusLength>{Dfu::ok, 0, 0, 0, m_runtimeState, 0}, data);
        break;
    case Dfu::GetState:
        if (setup.requestType == Dfu::requestTypeIn)
            return answer(std::array<std::uint8_t, 1>{m_runtimeState}, data);
        break;
    default:
        break;
    }
    return ControlTransferResult::stalled();
}

} // namespace VQ::VirtualDevice
