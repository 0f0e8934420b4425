#pragma once
// Everything the updater does with the device: finds it, reads what the
// wizard shows about it, switches it into DFU mode and downloads the embedded
// image on a thread of its own. It holds no user-interface state; the wizard
// calls its operations (bound as callables) and polls the result slot it
// handed to startUpdate.
#include "VQ/MQ4DUO/DeviceProblem.h"
#include "VQ/MQ4DUO/UpdateResult.h"
#include "VQ/MQ4DUO/UpdateThread.h"

#include "VQ/VHL2/DFUDevice.h"
#include "VQ/VHL2/USBDeviceFilter.h"
#include "VQ/VHL2/USBDeviceInfo.h"
#include "VQ/VHL2/USBDeviceOSHandle.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace VQ::MQ4DUO {

class MQ4DUOUpdaterUpgradeLogic {
public:
    explicit MQ4DUOUpdaterUpgradeLogic(UpdateThread::tLauncher launcher = {});
    // Waits for a running update thread after asking it to stop: a download
    // in progress is finished, never abandoned on a freed device.
    ~MQ4DUOUpdaterUpgradeLogic();
    MQ4DUOUpdaterUpgradeLogic(const MQ4DUOUpdaterUpgradeLogic&) = delete;
    MQ4DUOUpdaterUpgradeLogic& operator=(const MQ4DUOUpdaterUpgradeLogic&) = delete;

    // Looks for the device in normal operation, then in DFU mode; true when it
    // is open afterwards. When not, lastProblem tells a device that is there
    // but cannot be used from no device at all.
    bool findDevice();
    // The same, for the one device with this serial number among several.
    bool findDeviceWithSerial(const std::string& serialNumber);
    // newestRevision always; without an open device only info.bcdDevice (0)
    // and updateNeeded (false) besides.
    void readDeviceInfo(VHL2::USBDeviceInfo& info, std::string& installedRevision, std::string& newestRevision,
                        bool& updateNeeded);
    // True when the device is open in DFU mode with a usable transfer size.
    // Blocks for up to about 20 s while the device switches. A device whose
    // transfer size no download can use is not switched at all; lastProblem
    // then says so, or why the device could not be used in DFU mode.
    bool enterUpdateMode();
    // The same without asking the device to switch: for a device the user
    // has power-cycled.
    bool reenterUpdateMode();
    // Writes 0 to result and starts the update thread, which writes the
    // outcome at its end; or writes -1 and returns false.
    bool startUpdate(tUpdateResultSlot& result);
    // Waits up to 0.5 s for the update thread; false once it has ended.
    bool isUpdateRunning();
    // Waits up to 0.5 s, then asks a thread still running to stop at its
    // final sleep; a download in progress goes on.
    void stopUpdateThread();
    // Asks a running thread to stop at its final sleep and waits for its
    // end, however long the download takes: afterwards nothing writes the
    // caller's result slot any more, so its owner may go.
    void finishUpdateThread();
    // From any thread: a download in progress ends before its next block
    // with the device resting in DFU mode, and the result becomes
    // updateStopped; one whose data is all sent finishes.
    void requestStop();

    // Why the last findDevice, enterUpdateMode or reenterUpdateMode that
    // failed could not use the device; kind none when nothing was in the way.
    const tDeviceProblem& lastProblem() const { return m_lastProblem; }

    // From any thread, while the update thread downloads: the data blocks
    // the device took so far, and whether all data is sent.
    std::uint32_t blocksTaken() const { return m_device.blocksTaken(); }
    bool allDataSent() const { return m_device.finalBlockSent(); }

private:
    void runUpdate(tUpdateResultSlot& result);
    bool searchDevice();
    void onDeviceArrived(const VHL2::USBDeviceOSHandle& handle, const VHL2::USBDeviceFilter& filter);
    bool isInDfuMode() const;
    bool isReadyForDownload() const;
    bool switchedToDfuMode();
    void noteAccessProblem(std::initializer_list<std::uint16_t> productIds);

    VHL2::DFUDevice m_device;
    std::string m_wantedSerial;  // empty: the first device found
    UpdateThread m_updateThread;
    tDeviceProblem m_lastProblem;
};

} // namespace VQ::MQ4DUO
