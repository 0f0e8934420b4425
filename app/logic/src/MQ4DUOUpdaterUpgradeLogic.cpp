#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"

#include "VQ/MQ4DUO/FirmwareImage.h"
#include "VQ/MQ4DUO/RevisionRules.h"

#include "VQ/GP/Clock.h"
#include "VQ/VHL2/DFUStatus.h"
#include "VQ/VHL2/DeviceCatalog.h"
#include "VQ/VHL2/InterfaceType.h"
#include "VQ/VHL2/TargetDevice.h"
#include "VQ/VHL2/USBDeviceFactory.h"
#include "VQ/VHL2/bus/UsbErrorCode.h"

#include <chrono>
#include <cstdint>
#include <utility>

namespace VQ::MQ4DUO {

namespace {

using namespace std::chrono_literals;

// The vendor word the device is asked for when its details are read.
constexpr std::uint8_t kVendorWordIndex = 1;

constexpr std::chrono::milliseconds kThreadWait = 500ms;
constexpr std::chrono::seconds kFinalSleep = 5s;

} // namespace

MQ4DUOUpdaterUpgradeLogic::MQ4DUOUpdaterUpgradeLogic(UpdateThread::tLauncher launcher)
    : m_updateThread(std::move(launcher))
{
}

MQ4DUOUpdaterUpgradeLogic::~MQ4DUOUpdaterUpgradeLogic()
{
    // The thread uses m_device and the caller's slot up to its last action;
    // letting it run on would use a destroyed device.
    m_updateThread.interruptAndJoin();
    m_device.close();
}

// A device on the bus that we may not open, or whose interface another
// program holds, is not "no device": the user can do something about it.
void MQ4DUOUpdaterUpgradeLogic::noteAccessProblem(std::initializer_list<std::uint16_t> productIds)
{
    const auto problem = VHL2::findUnusableDevice(VHL2::TargetDevice::vendorId, productIds);
    if (!problem)
        return;
    m_lastProblem.kind = problem->code == VHL2::UsbErrorCode::busy ? eDeviceProblem::heldByAnotherProgram
                                                                    : eDeviceProblem::noPermission;
    m_lastProblem.access = *problem;
}

bool MQ4DUOUpdaterUpgradeLogic::findDevice()
{
    m_lastProblem = {};
    const bool found = searchDevice();
    if (!found)
        noteAccessProblem({VHL2::TargetDevice::productId, VHL2::TargetDevice::dfuModeProductId});
    return found;
}

bool MQ4DUOUpdaterUpgradeLogic::findDeviceWithSerial(const std::string& serialNumber)
{
    m_device.close();
    m_wantedSerial = serialNumber;
    const bool found = findDevice();
    m_wantedSerial.clear();
    return found;
}

bool MQ4DUOUpdaterUpgradeLogic::searchDevice()
{
    const VHL2::USBDeviceFilter* target = VHL2::DeviceCatalog::findFilter(
        VHL2::TargetDevice::vendorId, VHL2::TargetDevice::productId, VHL2::typeCode(VHL2::InterfaceType::VendorDriver));
    if (!target)
        return m_device.isOpen();
    VHL2::USBDeviceFilter filter = *target;

    VHL2::USBDeviceFactory factory;
    factory.setCallbacks(
        [this](const VHL2::USBDeviceOSHandle& handle, const VHL2::USBDeviceFilter& found) {
            onDeviceArrived(handle, found);
        },
        {});
    factory.start(filter, false);
    if (!m_device.isOpen()) {
        filter.productId = VHL2::TargetDevice::dfuModeProductOf(filter.productId);
        factory.start(filter, false);
    }
    factory.stop();
    return m_device.isOpen();
}

void MQ4DUOUpdaterUpgradeLogic::onDeviceArrived(const VHL2::USBDeviceOSHandle& handle, const VHL2::USBDeviceFilter&)
{
    // With a serial asked for, a later arrival must not replace the match.
    if (!m_wantedSerial.empty() && m_device.isOpen())
        return;
    bool dfuCapable = false;
    {
        // Closed before our device opens the same interface, so that the two
        // openings never compete for its claim.
        VHL2::DFUDevice scratch;
        dfuCapable = scratch.openDfuCapable(handle);
    }
    if (!dfuCapable || !m_device.openDfuCapable(handle))
        return;
    if (!m_wantedSerial.empty() && m_device.info().serialNumber != m_wantedSerial)
        m_device.close();
}

void MQ4DUOUpdaterUpgradeLogic::readDeviceInfo(VHL2::USBDeviceInfo& info, std::string& installedRevision,
                                               std::string& newestRevision, bool& updateNeeded)
{
    newestRevision = newestRevisionText();
    if (!m_device.isOpen()) {
        info.bcdDevice = 0;
        updateNeeded = false;
        return;
    }
    info = m_device.info();
    installedRevision = revisionText(info.bcdDevice);
    // The device expects this request when its details are read; what it
    // answers does not matter here.
    std::uint32_t ignored = 0;
    m_device.readVendorWord(kVendorWordIndex, ignored);
    updateNeeded = MQ4DUO::updateNeeded(info.bcdDevice);
}

bool MQ4DUOUpdaterUpgradeLogic::isInDfuMode() const
{
    return m_device.isOpen() && m_device.dfuProtocol() == VHL2::Dfu::dfuModeProtocol;
}

// A device in DFU mode that offers no transfer size cannot take the image:
// reporting it ready would only start a download that must fail.
bool MQ4DUOUpdaterUpgradeLogic::isReadyForDownload() const
{
    return isInDfuMode() && m_device.transferSize() != 0;
}

// After the switch: the device in DFU mode, or why it cannot be used there
// (a device without a rule for its DFU-mode id may be refused then).
bool MQ4DUOUpdaterUpgradeLogic::switchedToDfuMode()
{
    if (m_device.waitForDfuMode())
        return isReadyForDownload();
    noteAccessProblem({VHL2::TargetDevice::dfuModeProductId});
    return false;
}

bool MQ4DUOUpdaterUpgradeLogic::enterUpdateMode()
{
    m_lastProblem = {};
    if (!m_device.isOpen())
        return false;
    if (isInDfuMode())
        return isReadyForDownload();
    // The run-time interface already tells the transfer size: a device that
    // no download can use is left as it is, not stranded in DFU mode.
    if (!m_device.transferSizeUsable()) {
        m_lastProblem.kind = eDeviceProblem::unusableTransferSize;
        m_lastProblem.transferSize = m_device.transferSize();
        return false;
    }
    if (!m_device.detach())
        return false;
    return switchedToDfuMode();
}

bool MQ4DUOUpdaterUpgradeLogic::reenterUpdateMode()
{
    m_lastProblem = {};
    if (isInDfuMode())
        return isReadyForDownload();
    return switchedToDfuMode();
}

bool MQ4DUOUpdaterUpgradeLogic::startUpdate(tUpdateResultSlot& result)
{
    // Two update threads must never share the device, and the device is
    // not ours to look at while one runs. A thread that has not ended within
    // the usual wait is still downloading.
    if (!m_updateThread.waitForEnd(kThreadWait) || !isInDfuMode()) {
        result = updateNotInDfuMode;
        return false;
    }
    result = updateRunning;
    m_device.clearStopRequest();
    if (!m_updateThread.start([this, &result] { runUpdate(result); })) {
        result = updateNotInDfuMode;
        return false;
    }
    return true;
}

void MQ4DUOUpdaterUpgradeLogic::runUpdate(tUpdateResultSlot& result)
{
    if (!isInDfuMode()) {
        result = updateNotInDfuMode;
        return;
    }
    const auto image = firmwareImageBytes();
    VHL2::DFUStatus status{};
    const bool downloaded = m_device.download(image.data(), std::uint32_t(image.size()), status);
    if (!downloaded && status.bStatus == VHL2::DfuResult::stopped) {
        // Left in dfuIDLE on purpose: nothing to restart, nothing to wait for.
        m_device.close();
        result = updateStopped;
        return;
    }
    if (!downloaded)
        m_device.abort();
    m_device.leaveDfuMode();
    m_device.close();
    // The only interruption point: a thread asked to stop ends here without
    // reporting.
    GP::clock().interruptibleSleepFor(kFinalSleep);
    result = downloaded ? updateDownloaded : updateDownloadFailed;
}

bool MQ4DUOUpdaterUpgradeLogic::isUpdateRunning()
{
    if (!m_updateThread.holdsThread())
        return false;
    return !m_updateThread.waitForEnd(kThreadWait);
}

void MQ4DUOUpdaterUpgradeLogic::requestStop()
{
    m_device.requestStop();
}

void MQ4DUOUpdaterUpgradeLogic::stopUpdateThread()
{
    if (!m_updateThread.waitForEnd(kThreadWait))
        m_updateThread.requestInterruption();
}

void MQ4DUOUpdaterUpgradeLogic::finishUpdateThread() { m_updateThread.interruptAndJoin(); }

} // namespace VQ::MQ4DUO
