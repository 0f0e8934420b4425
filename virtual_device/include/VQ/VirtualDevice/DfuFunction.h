#pragma once
// The DFU-mode side of the device: the DFU 1.1 state machine behind the class
// requests of the DFU interface, the image it receives and the time its block
// writes and its manifestation take. Requests outside what the state allows
// stall and enter dfuERROR with errSTALLEDPKT. Not thread-safe: its owner
// serialises the calls.
#include "VQ/VirtualDevice/ControlTransfer.h"
#include "VQ/VirtualDevice/Dfu.h"
#include "VQ/VirtualDevice/VirtualQ4DuoFaults.h"

#include "VQ/GP/Clock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace VQ::VirtualDevice {

class DfuFunction {
public:
    using time_point = GP::Clock::time_point;
    using duration = GP::Clock::duration;

    // What the functional descriptor of this enumeration promised.
    struct tAttributes {
        std::uint16_t transferSize = 0;
        bool manifestationTolerant = true;
        bool willDetach = true;
        // A device that is not manifestation tolerant restarts by itself
        // after manifesting, or waits in dfuMANIFEST-WAIT-RESET for a reset.
        bool restartsAfterManifestation = true;
        duration manifestationTime{};
    };

    // Things that happened by the time advance() was asked.
    struct tEvents {
        bool imageManifested = false;          // a complete image took
        std::optional<time_point> restartedAt; // the device restarted itself then
    };

    explicit DfuFunction(std::size_t imageCapacity);

    // Every DFU-mode enumeration begins in dfuIDLE with status OK. The image
    // of the last download stays readable until the next one begins.
    void start(const tAttributes& attributes);
    // The same, for a device without valid firmware: dfuERROR with status.
    void startInError(const tAttributes& attributes, Dfu::eStatus status);
    // A download has begun and not been manifested, aborted or failed.
    bool downloadInProgress() const;

    tEvents advance(time_point now, const VirtualQ4DuoFaults& faults);
    ControlTransferResult request(const UsbSetup& setup, std::span<std::uint8_t> data, time_point now,
                                  const VirtualQ4DuoFaults& faults);

    // When manifestation will end in a restart of the device, if it will.
    std::optional<time_point> pendingRestart() const;

    Dfu::eState state() const { return m_state; }
    Dfu::eStatus status() const { return m_status; }
    const std::vector<std::uint8_t>& image() const { return m_image; }

private:
    ControlTransferResult getStatus(std::span<std::uint8_t> data, time_point now, const VirtualQ4DuoFaults& faults);
    ControlTransferResult getState(std::span<std::uint8_t> data) const;
    ControlTransferResult download(const UsbSetup& setup, std::span<const std::uint8_t> data,
                                   const VirtualQ4DuoFaults& faults);
    ControlTransferResult finalBlock(const UsbSetup& setup);
    ControlTransferResult abort();
    ControlTransferResult clearStatus();
    ControlTransferResult protocolError();

    void finishBlock();
    void finishManifestation(const VirtualQ4DuoFaults& faults, tEvents& events);
    void fail(Dfu::eStatus status);
    ControlTransferResult statusReply(std::span<std::uint8_t> data, duration pollTimeout) const;

    tAttributes m_attributes;
    Dfu::eState m_state = Dfu::dfuIdle;
    Dfu::eStatus m_status = Dfu::ok;

    std::vector<std::uint8_t> m_image;
    std::uint32_t m_requestsInDownload = 0; // download requests of this download so far
    std::uint16_t m_lastBlock = 0;          // wValue of the last data block
    bool m_blockWritten = false;            // the busy time of the current block is over
    bool m_errorAfterBlock = false;         // the current block is the faulty one
    Dfu::eStatus m_errorStatus = Dfu::ok;   // what it then reports

    time_point m_busyUntil{};
    time_point m_manifestEnd{};
    bool m_manifestationDone = false;
};

} // namespace VQ::VirtualDevice
