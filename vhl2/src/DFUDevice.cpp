#include "VQ/VHL2/DFUDevice.h"

#include "VQ/GP/Clock.h"
#include "VQ/GP/Report.h"
#include "VQ/VHL2/DeviceCatalog.h"
#include "VQ/VHL2/InterfaceType.h"
#include "VQ/VHL2/TargetDevice.h"
#include "VQ/VHL2/USBDeviceFactory.h"
#include "src/DeviceIdentityProbe.h"
#include "src/DfuQuirks.h"
#include "src/USBDeviceOSImpl.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace VQ::VHL2 {

namespace {

using namespace std::chrono_literals;

constexpr int kDfuModeSearches = 15;
// A device busy with its last block when the download begins gets this many
// polls to finish it before it is aborted.
constexpr int kBusyPollsBeforeAbort = 10;
// After the reset that ends dfuMANIFEST-WAIT-RESET the device restarts
// within a second or two; it is looked for at this pace.
constexpr std::chrono::seconds kStepAfterReset = 1s;

constexpr std::uint32_t kVendorDriverType = typeCode(InterfaceType::VendorDriver);

// The device asks for bwPollTimeout between status requests; we never wait
// more than a second at a time.
void sleepForPoll(const DFUStatus& status)
{
    GP::clock().sleepFor(std::chrono::milliseconds(std::min<std::uint32_t>(status.pollTimeoutMs(), 1000)));
}

bool isState(const DFUStatus& status, Dfu::eState state)
{
    return status.bState == std::uint8_t(state);
}

bool isDownloadingOrManifesting(std::uint8_t state)
{
    return state >= std::uint8_t(Dfu::eState::dfuDnloadIdle) && state <= std::uint8_t(Dfu::eState::dfuManifestWaitReset);
}

} // namespace

bool DFUDevice::onOpened()
{
    USBDevice::onOpened();
    std::optional<Dfu::tInterface> dfu;
    // Protocol, attributes, detach time-out and transfer size are all needed;
    // an interface without its functional descriptor is no answer.
    if (impl().dfuInterface(dfu) != 0 || !dfu || !dfu->functional)
        return false;
    m_dfuProtocol = dfu->protocol;
    m_dfuAttributes = dfu->functional->attributes;
    m_detachTimeout = dfu->functional->detachTimeout;
    m_transferSize = dfu->functional->transferSize;
    m_dfuExtra = std::uint8_t(dfu->functional->version & 0xFF);
    return true;
}

bool DFUDevice::openDfuCapable(const USBDeviceOSHandle& path)
{
    return open(path) && m_dfuProtocol != 0;
}

bool DFUDevice::detach()
{
    if (impl().interfaceRequest(Dfu::requestTypeOut, Dfu::detach, m_detachTimeout, nullptr, 0, nullptr) != 0)
        return false;
    // A device that does not leave the bus by itself waits for a bus reset to
    // restart in DFU mode.
    if ((m_dfuAttributes & Dfu::willDetach) == 0)
        impl().resetDevice();
    return true;
}

bool DFUDevice::getStatus(DFUStatus& status)
{
    std::array<std::uint8_t, sizeof(DFUStatus)> answer{};
    std::uint32_t received = 0;
    if (impl().interfaceRequest(Dfu::requestTypeIn, Dfu::getStatus, 0, answer.data(), answer.size(), &received) != 0
        || received != answer.size())
        return false;
    std::memcpy(&status, answer.data(), answer.size());
    return true;
}

bool DFUDevice::getState(std::uint8_t& state)
{
    std::uint8_t answer = 0;
    std::uint32_t received = 0;
    if (impl().interfaceRequest(Dfu::requestTypeIn, Dfu::getState, 0, &answer, 1, &received) != 0 || received != 1)
        return false;
    state = answer;
    return true;
}

bool DFUDevice::abort()
{
    return impl().interfaceRequest(Dfu::requestTypeOut, Dfu::abort, 0, nullptr, 0, nullptr) == 0;
}

bool DFUDevice::clearStatus()
{
    return impl().interfaceRequest(Dfu::requestTypeOut, Dfu::clrStatus, 0, nullptr, 0, nullptr) == 0;
}

bool DFUDevice::leaveDfuMode()
{
    if (isOpen() && m_dfuProtocol == Dfu::runtimeProtocol)
        return true;
    return impl().resetDevice() == 0;
}

bool DFUDevice::waitForDfuMode()
{
    if (isOpen() && m_dfuProtocol == Dfu::dfuModeProtocol)
        return true;
    const USBDeviceInfo remembered = info();
    const std::uint16_t family = TargetDevice::familyOf(remembered.productId);
    const USBDeviceFilter* catalogFilter = DeviceCatalog::findFilter(remembered.vendorId, family, kVendorDriverType);
    if (!catalogFilter)
        return false;
    if (isOpen()) {
        close();
        GP::clock().sleepFor(5s);
    }
    USBDeviceFilter filter = *catalogFilter;
    filter.productId = TargetDevice::dfuModeProductOf(family);

    USBDeviceFactory factory;
    factory.setCallbacks(
        [this, &remembered](const USBDeviceOSHandle& handle, const USBDeviceFilter& found) {
            if (isOpen())
                return;
            if (remembered.serialNumber.empty()) {
                open(handle);
                return;
            }
            USBDeviceInfo identity;
            if (probeIdentity(handle.path(), found.type, true, ePathFallback::never, identity)
                && identity.serialNumber == remembered.serialNumber)
                open(handle);
        },
        {});
    for (int attempt = 0; attempt < kDfuModeSearches; ++attempt) {
        GP::clock().sleepFor(1s);
        factory.start(filter, false);
        factory.stop();
        if (isOpen())
            return true;
    }
    return false;
}

bool DFUDevice::sendBlock(std::uint16_t number, std::uint8_t* data, std::uint16_t length)
{
    return impl().interfaceRequest(Dfu::requestTypeOut, Dfu::dnload, number, data, length, nullptr) == 0;
}

// An interrupted update (cable pulled, host gone) leaves the device in DFU
// mode where it was: mid-download, or, with its firmware no longer valid, in
// dfuERROR. DFU 1.1 brings either back to dfuIDLE, where a download begins.
bool DFUDevice::returnToIdle(DFUStatus& status)
{
    if (!getStatus(status))
        return false;
    for (int poll = 0; poll < kBusyPollsBeforeAbort && isState(status, Dfu::eState::dfuDnbusy); ++poll) {
        sleepForPoll(status);
        if (!getStatus(status))
            return false;
    }
    if (isState(status, Dfu::eState::dfuIdle) && status.bStatus == Dfu::ok)
        return true;
    if (isState(status, Dfu::eState::dfuError))
        clearStatus();
    else
        abort();
    return getStatus(status) && isState(status, Dfu::eState::dfuIdle) && status.bStatus == Dfu::ok;
}

// Status requests after a block until the device has taken it. Busy time is
// bounded so that a device stuck in dfuDNBUSY cannot hold us for ever.
bool DFUDevice::pollAfterBlock(DFUStatus& status)
{
    const auto busyDeadline = GP::clock().now() + kBusyLimit;
    for (;;) {
        if (!getStatus(status) || status.bStatus != 0)
            return false;
        if (isState(status, Dfu::eState::dfuDnbusy)) {
            if (GP::clock().now() >= busyDeadline) {
                status.bStatus = DfuResult::failed;
                return false;
            }
            sleepForPoll(status);
            continue;
        }
        return isDownloadingOrManifesting(status.bState);
    }
}

bool DFUDevice::finalBlockEndsInIdle(const DFUStatus& status) const
{
    return (dfuQuirksOf(info().vendorId, info().productId) & dfuQuirkFinalBlockEndsInIdle) != 0
        && isState(status, Dfu::eState::dfuIdle);
}

bool DFUDevice::sendFinalBlock(std::uint16_t number, DFUStatus& status)
{
    if (!manifestationTolerant()) {
        // A device that cannot talk while it manifests is not asked for status.
        if (!sendBlock(number, nullptr, 0)) {
            status.bStatus = DfuResult::failed;
            return false;
        }
        return true;
    }
    if (sendBlock(number, nullptr, 0) && pollAfterBlock(status))
        return true;
    return finalBlockEndsInIdle(status);
}

// Between two blocks the device is in dfuDNLOAD-IDLE, where DFU_ABORT puts
// it back to dfuIDLE with nothing half-written.
bool DFUDevice::stopBetweenBlocks(DFUStatus& status)
{
    if (!m_stopRequested)
        return false;
    abort();
    status.bStatus = DfuResult::stopped;
    return true;
}

bool DFUDevice::download(const std::uint8_t* image, std::uint32_t count, DFUStatus& status)
{
    status = DFUStatus{};
    if (!image || count == 0) {
        status.bStatus = DfuResult::noImage;
        return false;
    }
    if (m_dfuProtocol != Dfu::dfuModeProtocol) {
        status.bStatus = DfuResult::notInDfuMode;
        return false;
    }
    if (!transferSizeUsable()) {
        status.bStatus = DfuResult::failed;
        if (GP::reportLevelEnabled(2))
            GP::report(2, "%s: Unsupported wTransferSize (%d)\n", "DFUDevice", int(m_transferSize));
        return false;
    }
    if (!returnToIdle(status)) {
        if (status.bStatus == Dfu::ok)
            status.bStatus = DfuResult::failed;
        return false;
    }
    status = DFUStatus{};
    m_blocksTaken = 0;
    m_finalBlockSent = false;

    const std::uint16_t blockLength = std::min(m_transferSize, kMaxBlockLength);
    const std::uint32_t fullBlocks = count / blockLength;
    const std::uint16_t rest = std::uint16_t(count % blockLength);
    std::array<std::uint8_t, kMaxBlockLength> block;   // the bus wants a writable buffer
    std::uint16_t number = 0;
    for (std::uint32_t i = 0; i < fullBlocks; ++i, ++number) {
        if (stopBetweenBlocks(status))
            return false;
        std::memcpy(block.data(), image + std::size_t(i) * blockLength, blockLength);
        if (!sendBlock(number, block.data(), blockLength) || !pollAfterBlock(status))
            return false;
        ++m_blocksTaken;
    }
    if (rest > 0) {
        if (stopBetweenBlocks(status))
            return false;
        std::memcpy(block.data(), image + (count - rest), rest);
        if (!sendBlock(number, block.data(), rest) || !pollAfterBlock(status))
            return false;
        ++m_blocksTaken;
    }
    m_finalBlockSent = true;
    if (!sendFinalBlock(number, status))
        return false;
    return manifest(status);
}

// Whether a device with the remembered serial number is on the bus in DFU
// mode now.
bool DFUDevice::isOnBusInDfuMode(const USBDeviceInfo& remembered)
{
    const std::uint16_t family = TargetDevice::familyOf(remembered.productId);
    const USBDeviceFilter* catalogFilter = DeviceCatalog::findFilter(remembered.vendorId, family, kVendorDriverType);
    if (!catalogFilter)
        return false;
    USBDeviceFilter filter = *catalogFilter;
    filter.productId = TargetDevice::dfuModeProductOf(family);
    bool seen = false;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&seen, &remembered](const USBDeviceOSHandle& handle, const USBDeviceFilter& found) {
            USBDeviceInfo identity;
            seen = seen
                || (probeIdentity(handle.path(), found.type, true, ePathFallback::never, identity)
                    && identity.serialNumber == remembered.serialNumber);
        },
        {});
    factory.start(filter, false);
    factory.stop();
    return seen;
}

// A device that is not manifestation tolerant may finish manifesting in
// dfuMANIFEST-WAIT-RESET and stay on the bus until the host resets it. Such
// a device need not answer requests at all; if it does, it says so.
bool DFUDevice::waitsForReset()
{
    if (!isOnBusInDfuMode(info()))
        return false;
    DFUStatus status{};
    return !getStatus(status) || isState(status, Dfu::eState::dfuManifestWaitReset);
}

// Follows the device from the end of the download until it is back in normal
// operation, reopening this object on the device in its new run.
bool DFUDevice::manifest(DFUStatus& status)
{
    std::uint8_t state = std::uint8_t(Dfu::eState::dfuError);
    getState(state);
    const bool tolerant = manifestationTolerant();

    USBDeviceFactory factory;
    factory.setCallbacks(
        [this, &state](const USBDeviceOSHandle& handle, const USBDeviceFilter&) {
            USBDeviceInfo identity;
            if (!probeIdentity(handle.path(), kVendorDriverType, true, ePathFallback::never, identity))
                return;
            if (identity.productId == TargetDevice::familyOf(info().productId)
                && identity.serialNumber == info().serialNumber) {
                close();
                open(handle);
                state = std::uint8_t(Dfu::eState::dfuManifestWaitReset);
            }
        },
        {});

    std::chrono::seconds step = tolerant ? 1s : 10s;
    std::chrono::seconds elapsed{0};
    // The device may still be programming until its bwPollTimeout has passed.
    GP::Clock::time_point programmingUntil = GP::clock().now();
    bool resetSent = false;
    while (status.bStatus == 0) {
        switch (Dfu::eState(state)) {
        case Dfu::eState::appIdle:
        case Dfu::eState::dfuManifestWaitReset:
            status.bState = state;
            status.bStatus = 0;
            return true;
        case Dfu::eState::dfuIdle:
            return getStatus(status) && status.bStatus == 0;
        case Dfu::eState::dfuManifestSync:
            if (getStatus(status)) {
                if (status.bStatus != 0)
                    return false;
                programmingUntil = GP::clock().now() + std::chrono::milliseconds(status.pollTimeoutMs());
            }
            state = std::uint8_t(Dfu::eState::dfuManifest);
            break;
        case Dfu::eState::dfuManifest:
            GP::clock().sleepFor(step);
            if (elapsed >= kManifestationLimit) {
                status.bStatus = DfuResult::failed;
            } else if (tolerant) {
                if (!getStatus(status))
                    status.bStatus = DfuResult::failed;
                else if (status.bStatus == 0)
                    state = status.bState;
            } else if (elapsed.count() > m_detachTimeout) {
                status.bStatus = DfuResult::failed;
            } else if (const USBDeviceFilter* filter = DeviceCatalog::findFilterByProduct(
                           TargetDevice::familyOf(info().productId), kVendorDriverType)) {
                factory.start(*filter, false);
                factory.stop();
                if (state == std::uint8_t(Dfu::eState::dfuManifest) && !resetSent
                    && GP::clock().now() >= programmingUntil && waitsForReset()) {
                    if (GP::reportLevelEnabled(2))
                        GP::report(2, "%s: waiting for a reset after manifestation; resetting the device\n",
                                   "DFUDevice");
                    impl().resetDevice();
                    resetSent = true;
                    step = kStepAfterReset;
                }
            }
            elapsed += step;
            break;
        default:
            status.bStatus = DfuResult::failed;
            break;
        }
    }
    return false;
}

} // namespace VQ::VHL2
