/*
 * Emulates the DFU-mode function of a device as a state machine: it collects downloaded blocks
 * into an image, answers status and state requests, and injects faults chosen by request number.
 * Requests come in through request(), which dispatches on bRequest and direction. Time-driven
 * steps, the end of a poll time-out or of manifestation, happen only when the owner calls
 * advance(). advance() returns the events the owner must act on: a manifested image or a restart
 * by itself. start() or startInError() sets the state at each arrival.
 */
#include "VQ/VirtualDevice/DfuFunction.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace VQ::VirtualDevice {

namespace {

bool isFault(const std::optional<std::uint32_t>& faultyBlock, std::uint32_t block)
{
    return faultyBlock && *faultyBlock == block;
}

// bwPollTimeout in whole milliseconds, rounded up so that a host that waits
// what it is told never comes too early.
std::uint32_t pollMilliseconds(GP::Clock::duration d)
{
    // Zero or negative durations, as when a poll time-out has already passed, report 0.
    if (d <= GP::Clock::duration::zero())
        return 0;
    // ceil rounds 1.2 ms up to 2. The clamp keeps the value within the three bytes of
    // bwPollTimeout, whose largest value is 0xFFFFFF.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
    return static_cast<std::uint32_t>(std::min<std::int64_t>(ms, 0xFFFFFF));
}

} // namespace

DfuFunction::DfuFunction(std::size_t imageCapacity)
{
    m_image.reserve(imageCapacity);
}

void DfuFunction::start(const tAttributes& attributes)
{
    // The received image is left as it is here; the next first block clears it.
    m_attributes = attributes;
    m_state = Dfu::dfuIdle;
    m_status = Dfu::ok;
    m_manifestationDone = false;
}

void DfuFunction::startInError(const tAttributes& attributes, Dfu::eStatus status)
{
    start(attributes);
    // fail runs after start, so the device shows up in dfuERROR with the given status until a host
    // sends DFU_CLRSTATUS.
    fail(status);
}

bool DfuFunction::downloadInProgress() const
{
    // Covers the states from the first accepted block up to the end of manifestation;
    // dfuMANIFEST-WAIT-RESET and dfuERROR are not counted.
    switch (m_state) {
    case Dfu::dfuDnloadSync:
    case Dfu::dfuDnbusy:
    case Dfu::dfuDnloadIdle:
    case Dfu::dfuManifestSync:
    case Dfu::dfuManifest:
        return true;
    default:
        return false;
    }
}

DfuFunction::tEvents DfuFunction::advance(time_point now, const VirtualQ4DuoFaults& faults)
{
    tEvents events;
    // The poll time-out has run out, so the block counts as written; the next GET_STATUS, in
    // dfuDNLOAD-SYNC, finishes it.
    if (m_state == Dfu::dfuDnbusy && now >= m_busyUntil) {
        m_state = Dfu::dfuDnloadSync;
        m_blockWritten = true;
    }
    if (m_state == Dfu::dfuManifest && now >= m_manifestEnd)
        finishManifestation(faults, events);
    return events;
}

std::optional<DfuFunction::time_point> DfuFunction::pendingRestart() const
{
    // Only a device that is neither manifestation tolerant nor waiting for a reset restarts by
    // itself, and it does so when manifestation ends.
    if (m_state == Dfu::dfuManifest && !m_attributes.manifestationTolerant && m_attributes.restartsAfterManifestation)
        return m_manifestEnd;
    return std::nullopt;
}

void DfuFunction::finishManifestation(const VirtualQ4DuoFaults& faults, tEvents& events)
{
    // The manifestation fault decides whether the image counts for both kinds of device. A
    // tolerant device also goes to dfuERROR with the fault's status, while a non-tolerant one
    // still goes on to wait for a reset.
    events.imageManifested = !faults.manifestationError;
    if (m_attributes.manifestationTolerant) {
        if (faults.manifestationError) {
            fail(*faults.manifestationError);
        } else {
            m_state = Dfu::dfuManifestSync;
            m_manifestationDone = true;
        }
        return;
    }
    // A device that cannot go on after manifesting waits for a reset, or
    // restarts by itself.
    m_state = Dfu::dfuManifestWaitReset;
    if (m_attributes.restartsAfterManifestation)
        events.restartedAt = m_manifestEnd;
}

ControlTransferResult DfuFunction::request(const UsbSetup& setup, std::span<std::uint8_t> data, time_point now,
                                           const VirtualQ4DuoFaults& faults)
{
    // A request in the wrong direction stalls like an unknown one and puts the function into
    // dfuERROR through protocolError.
    const bool in = setup.deviceToHost();
    switch (setup.request) {
    case Dfu::GetStatus:
        return in ? getStatus(data, now, faults) : protocolError();
    case Dfu::GetState:
        return in ? getState(data) : protocolError();
    case Dfu::Dnload:
        return in ? protocolError() : download(setup, data, faults);
    case Dfu::Abort:
        return in ? protocolError() : abort();
    case Dfu::ClrStatus:
        return in ? protocolError() : clearStatus();
    default:
        // DFU_DETACH has no meaning in DFU mode; DFU_UPLOAD is not offered
        // (bitCanUpload is clear).
        return protocolError();
    }
}

ControlTransferResult DfuFunction::getStatus(std::span<std::uint8_t> data, time_point now,
                                             const VirtualQ4DuoFaults& faults)
{
    switch (m_state) {
    case Dfu::dfuDnloadSync:
        // With a poll time-out fault, the first GET_STATUS after a block goes busy for that long
        // and reports it. advance then marks the block written, and the following GET_STATUS
        // finishes it. Without the fault, or once written, the block is finished at once.
        if (!m_blockWritten && faults.pollTimeout > duration::zero()) {
            m_state = Dfu::dfuDnbusy;
            m_busyUntil = now + faults.pollTimeout;
            return statusReply(data, faults.pollTimeout);
        }
        finishBlock();
        return statusReply(data, {});
    case Dfu::dfuDnbusy:
        // Asked before the poll time-out ran out: still busy, for the rest.
        return statusReply(data, m_busyUntil - now);
    case Dfu::dfuManifestSync:
        if (m_manifestationDone) {
            m_manifestationDone = false;
            m_state = Dfu::dfuIdle;
            return statusReply(data, {});
        }
        // The first GET_STATUS after the closing zero-length request starts manifestation. A
        // tolerant device comes back to dfuMANIFEST-SYNC with m_manifestationDone set, and the
        // next GET_STATUS returns it to dfuIDLE.
        m_state = Dfu::dfuManifest;
        m_manifestEnd = now + m_attributes.manifestationTime;
        return statusReply(data, m_attributes.manifestationTime);
    case Dfu::dfuManifest:
        return statusReply(data, m_manifestEnd - now);
    default:
        return statusReply(data, {});
    }
}

ControlTransferResult DfuFunction::statusReply(std::span<std::uint8_t> data, duration pollTimeout) const
{
    // The reply holds bStatus, bwPollTimeout as three little-endian bytes, bState and iString 0.
    // For example, 300 ms (0x12C) gives 0x2C, 0x01, 0x00.
    const std::uint32_t ms = pollMilliseconds(pollTimeout);
    const std::array<std::uint8_t, Dfu::statusLength> status{
        m_status,
        static_cast<std::uint8_t>(ms & 0xFF),
        static_cast<std::uint8_t>((ms >> 8) & 0xFF),
        static_cast<std::uint8_t>((ms >> 16) & 0xFF),
        m_state,
        0,
    };
    return answer(status, data);
}

ControlTransferResult DfuFunction::getState(std::span<std::uint8_t> data) const
{
    const std::array<std::uint8_t, 1> state{m_state};
    return answer(state, data);
}

ControlTransferResult DfuFunction::download(const UsbSetup& setup, std::span<const std::uint8_t> data,
                                            const VirtualQ4DuoFaults& faults)
{
    const bool first = m_state == Dfu::dfuIdle;
    if (!first && m_state != Dfu::dfuDnloadIdle)
        return protocolError();

    // block counts the requests in this download from 0, including the closing zero-length one.
    // The fault checks run before any validation, so a fault hits its request even when that
    // request is malformed.
    const std::uint32_t block = first ? 0 : m_requestsInDownload;
    if (isFault(faults.disconnectAtBlock, block))
        return {eTransferOutcome::disconnected, 0};
    if (isFault(faults.noResponseAtBlock, block))
        return {eTransferOutcome::noResponse, 0};
    if (isFault(faults.stallAtBlock, block))
        return protocolError();

    // A zero-length request in dfuIDLE stalls, since there is nothing to manifest.
    if (setup.length == 0)
        return first ? protocolError() : finalBlock(setup);

    // Blocks are numbered from 0 up without gaps; each fits wTransferSize.
    const auto expected = static_cast<std::uint16_t>(first ? 0 : m_lastBlock + 1);
    if (setup.length > m_attributes.transferSize || setup.value != expected)
        return protocolError();

    // A download starting from dfuIDLE discards any image received before.
    if (first)
        m_image.clear();
    m_image.insert(m_image.end(), data.begin(), data.end());
    m_lastBlock = setup.value;
    m_requestsInDownload = block + 1;
    m_blockWritten = false;
    // The error fault is only remembered here; finishBlock applies it at the next GET_STATUS, so
    // the block itself is still accepted and appended.
    m_errorAfterBlock = isFault(faults.errorAfterBlock, block);
    m_errorStatus = faults.errorStatus;
    m_state = Dfu::dfuDnloadSync;
    return ControlTransferResult::completed(setup.length);
}

ControlTransferResult DfuFunction::finalBlock(const UsbSetup& setup)
{
    // Hosts number the closing request either as the next block or, after a
    // short block, with the short block's number again; both are fine.
    const auto next = static_cast<std::uint16_t>(m_lastBlock + 1);
    // After block 4, a closing request numbered 4 or 5 is accepted; anything else stalls.
    if (setup.value != m_lastBlock && setup.value != next)
        return protocolError();
    // The closing request is counted, so fault block numbers keep counting through it.
    ++m_requestsInDownload;
    m_manifestationDone = false;
    m_state = Dfu::dfuManifestSync;
    return ControlTransferResult::completed();
}

void DfuFunction::finishBlock()
{
    if (m_errorAfterBlock)
        fail(m_errorStatus);
    else
        m_state = Dfu::dfuDnloadIdle;
}

ControlTransferResult DfuFunction::abort()
{
    switch (m_state) {
    // Abort works only from these idle-type states; while busy or manifesting it stalls and enters
    // dfuERROR.
    case Dfu::dfuIdle:
    case Dfu::dfuDnloadIdle:
    case Dfu::dfuManifestSync:
    case Dfu::dfuUploadIdle:
        m_state = Dfu::dfuIdle;
        m_status = Dfu::ok;
        m_manifestationDone = false;
        return ControlTransferResult::completed();
    default:
        return protocolError();
    }
}

ControlTransferResult DfuFunction::clearStatus()
{
    // Outside dfuERROR, protocolError stalls the request and itself enters dfuERROR.
    if (m_state != Dfu::dfuError)
        return protocolError();
    m_state = Dfu::dfuIdle;
    m_status = Dfu::ok;
    return ControlTransferResult::completed();
}

ControlTransferResult DfuFunction::protocolError()
{
    // Waiting for the reset, the device ignores the host; in dfuERROR the
    // first error stays what the status says.
    if (m_state != Dfu::dfuManifestWaitReset && m_state != Dfu::dfuError)
        fail(Dfu::errStalledPkt);
    return ControlTransferResult::stalled();
}

void DfuFunction::fail(Dfu::eStatus status)
{
    m_state = Dfu::dfuError;
    m_status = status;
}

} // namespace VQ::VirtualDevice
