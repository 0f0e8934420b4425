#pragma once
// A USB device that speaks DFU 1.1: detaches into DFU mode, is found again
// there by its serial number, takes a firmware image block by block and is
// followed through manifestation until it is back in normal operation.
#include "VQ/VHL2/DFUStatus.h"
#include "VQ/VHL2/USBDevice.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace VQ::VHL2 {

class DFUDevice : public USBDevice {
public:
    // One control transfer carries at most this many data bytes on the USB
    // stacks we run on, so longer transfer sizes are sent in blocks this long.
    static constexpr std::uint16_t kMaxBlockLength = 4096;
    // How long a device may keep answering dfuDNBUSY for one block, and stay
    // in manifestation, before the download counts as failed. Far above what
    // a healthy device needs; without them a stuck device would hold the
    // update thread for ever.
    static constexpr std::chrono::seconds kBusyLimit{120};
    static constexpr std::chrono::seconds kManifestationLimit{300};
    // Transfer sizes a download can use; others are refused before anything
    // is sent.
    static constexpr std::uint16_t kLargestTransferSize = 8191;

    // True when opened and the interface answered the DFU attributes. The
    // device stays open whenever the opening succeeded.
    bool openDfuCapable(const USBDeviceOSHandle& path);

    bool detach();
    bool getStatus(DFUStatus& status);
    bool abort();
    // Ends DFU mode with a USB reset; nothing to do for a device in normal
    // operation.
    bool leaveDfuMode();

    // Brings this device, open in normal operation, back as this same object
    // in DFU mode: closes it, waits 5 s, then looks for it 15 times, 1 s
    // apart, by its serial number.
    bool waitForDfuMode();

    // Downloads count bytes of image and follows the device through
    // manifestation. On success the object is open on the device in its new
    // run. On failure status.bStatus says why (DfuResult::noImage,
    // DfuResult::notInDfuMode, DfuResult::failed, DfuResult::stopped, or the
    // device's own status).
    //
    // A device left in DFU mode by an interrupted download (mid-download, or
    // in dfuERROR with its firmware gone) is brought back to dfuIDLE first.
    // A device that is not manifestation tolerant and waits in
    // dfuMANIFEST-WAIT-RESET after manifesting gets the USB reset DFU 1.1
    // prescribes.
    bool download(const std::uint8_t* image, std::uint32_t count, DFUStatus& status);

    // From any thread: a running download ends before its next data block,
    // with DFU_ABORT, so that the device rests in dfuIDLE; a download whose
    // data is all sent finishes. Holds until clearStopRequest.
    void requestStop() { m_stopRequested = true; }
    void clearStopRequest() { m_stopRequested = false; }
    bool stopRequested() const { return m_stopRequested; }

    // From any thread, while download runs: the data blocks the device has
    // taken so far, and whether all data is sent (the closing empty block
    // and manifestation follow).
    std::uint32_t blocksTaken() const { return m_blocksTaken; }
    bool finalBlockSent() const { return m_finalBlockSent; }

    std::uint8_t dfuProtocol() const { return m_dfuProtocol; }    // 1 run-time, 2 DFU mode
    std::uint8_t dfuAttributes() const { return m_dfuAttributes; }
    std::uint16_t detachTimeout() const { return m_detachTimeout; }
    std::uint16_t transferSize() const { return m_transferSize; }
    std::uint8_t dfuExtra() const { return m_dfuExtra; }
    bool manifestationTolerant() const { return (m_dfuAttributes & Dfu::manifestationTolerant) != 0; }
    // Whether a download can use the transfer size the device announced: the
    // run-time interface tells before the device is switched.
    bool transferSizeUsable() const { return m_transferSize != 0 && m_transferSize <= kLargestTransferSize; }

protected:
    bool onOpened() override;

private:
    enum class ePoll { next, failed };

    bool getState(std::uint8_t& state);
    bool clearStatus();
    bool returnToIdle(DFUStatus& status);
    bool sendBlock(std::uint16_t number, std::uint8_t* data, std::uint16_t length);
    bool pollAfterBlock(DFUStatus& status);
    bool sendFinalBlock(std::uint16_t number, DFUStatus& status);
    bool finalBlockEndsInIdle(const DFUStatus& status) const;
    bool stopBetweenBlocks(DFUStatus& status);
    bool manifest(DFUStatus& status);
    bool isOnBusInDfuMode(const USBDeviceInfo& remembered);
    bool waitsForReset();

    std::uint8_t m_dfuProtocol = 0;
    std::uint8_t m_dfuAttributes = 0;
    std::uint16_t m_detachTimeout = 0;
    std::uint16_t m_transferSize = 0;
    std::uint8_t m_dfuExtra = 0;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<std::uint32_t> m_blocksTaken{0};
    std::atomic<bool> m_finalBlockSent{false};
};

} // namespace VQ::VHL2
