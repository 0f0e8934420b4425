#include "VQ/VHL2/DFUDevice.h"

#include "VQ/GP/Clock.h"
#include "VQ/GP/Report.h"
#include "VQ/VHL2/DeviceCatalog.h"
#include "VQ/VHL2/InterfaceType.h"
#include "VQ/VHL2/USBDeviceFactory.h"
#include "VQ/VHL2/USBDeviceOSImpl.h"
#include "DeviceIdentityProbe.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace VQ::VHL2 {

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kHostToInterface = 0x21;
constexpr std::uint8_t kInterfaceToHost = 0xA1;

enum eDFURequest : std::uint8_t {
    requestDetach = 0,
    requestDownload = 1,
    requestGetStatus = 3,
    requestGetState = 5,
    requestAbort = 6,
};

constexpr std::uint8_t kWillDetach = 0x08;
constexpr std::uint16_t kTargetVendor = 0x1D2B;
constexpr std::uint16_t kTargetFamily = 0x2400;
constexpr std::uint16_t kFamilyMask = 0xFFF0;
constexpr std::uint16_t kDfuModeOffset = 2;
constexpr std::uint16_t kLargestTransferSize = 8191;
constexpr int kDfuModeSearches = 15;

// The device asks for bwPollTimeout between status requests; we never wait
// more than a second at a time.
void sleepForPoll(const DFUStatus& status)
{
    GP::clock().sleepFor(std::chrono::milliseconds(std::min<std::uint32_t>(status.pollTimeoutMs(), 1000)));
}

bool isDownloadingOrManifesting(std::uint8_t state)
{
    return state >= std::uint8_t(eDFUState::dfuDnloadIdle) && state <= std::uint8_t(eDFUState::dfuManifestWaitReset);
}

} // namespace

bool DFUDevice::onOpened()
{
    USBDevice::onOpened();
    USBDevice::OSImpl::tDfuAttributes answer{};
    std::uint32_t received = 0;
    // Protocol, attributes, detach time-out and transfer size are all needed;
    // a shorter answer is no answer.
    if (impl().dfuAttributes(answer, received) != 0 || received < 6)
        return false;
    m_dfuProtocol = answer[0];
    m_dfuAttributes = answer[1];
    m_detachTimeout = std::uint16_t(answer[2] | answer[3] << 8);
    m_transferSize = std::uint16_t(answer[4] | answer[5] << 8);
    m_dfuExtra = received >= 7 ? answer[6] : answer[0];
    return true;
}

bool DFUDevice::openDfuCapable(const USBDeviceOSHandle& path)
{
    return open(path) && m_dfuProtocol != 0;
}

bool DFUDevice::detach()
{
    if (impl().interfaceRequest(kHostToInterface, requestDetach, m_detachTimeout, nullptr, 0, nullptr) != 0)
        return false;
    // A device that does not leave the bus by itself waits for a bus reset to
    // restart in DFU mode.
    if ((m_dfuAttributes & kWillDetach) == 0)
        impl().resetDevice();
    return true;
}

bool DFUDevice::getStatus(DFUStatus& status)
{
    std::array<std::uint8_t, sizeof(DFUStatus)> answer{};
    std::uint32_t received = 0;
    if (impl().interfaceRequest(kInterfaceToHost, requestGetStatus, 0, answer.data(), answer.size(), &received) != 0
        || received != answer.size())
        return false;
    std::memcpy(&status, answer.data(), answer.size());
    return true;
}

bool DFUDevice::getState(std::uint8_t& state)
{
    std::uint8_t answer = 0;
    std::uint32_t received = 0;
    if (impl().interfaceRequest(kInterfaceToHost, requestGetState, 0, &answer, 1, &received) != 0 || received != 1)
        return false;
    state = answer;
    return true;
}

bool DFUDevice::abort()
{
    return impl().interfaceRequest(kHostToInterface, requestAbort, 0, nullptr, 0, nullptr) == 0;
}

bool DFUDevice::leaveDfuMode()
{
    if (isOpen() && m_dfuProtocol == 1)
        return true;
    return impl().resetDevice() == 0;
}

bool DFUDevice::waitForDfuMode()
{
    if (isOpen() && m_dfuProtocol == 2)
        return true;
    const USBDeviceInfo remembered = info();
    const std::uint16_t family = remembered.productId & kFamilyMask;
    const USBDeviceFilter* catalogFilter =
        DeviceCatalog::findFilter(remembered.vendorId, family, typeCode(InterfaceType::VendorDriver));
    if (!catalogFilter)
        return false;
    if (isOpen()) {
        close();
        GP::clock().sleepFor(5s);
    }
    USBDeviceFilter filter = *catalogFilter;
    filter.productId = std::uint16_t(family + kDfuModeOffset);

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
            if (probeIdentity(handle.path(), found.type, true, ePathFallback::never, identity) && identity.serialNumber == remembered.serialNumber)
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
    return impl().interfaceRequest(kHostToInterface, requestDownload, number, data, length, nullptr) == 0;
}

// Status requests after a block until the device has taken it. Busy time is
// bounded so that a device stuck in dfuDNBUSY cannot hold us for ever.
bool DFUDevice::pollAfterBlock(DFUStatus& status)
{
    const auto busyDeadline = GP::clock().now() + kBusyLimit;
    for (;;) {
        if (!getStatus(status) || status.bStatus != 0)
            return false;
        if (status.bState == std::uint8_t(eDFUState::dfuDnbusy)) {
            if (GP::clock().now() >= busyDeadline) {
                status.bStatus = DFUResult::failed;
                return false;
            }
            sleepForPoll(status);
            continue;
        }
        return isDownloadingOrManifesting(status.bState);
    }
}

// The target family may answer the empty final block with dfuIDLE, or refuse
// it while its last status said dfuIDLE; both count as taken.
bool DFUDevice::targetFamilyAcceptsIdle(const DFUStatus& status) const
{
    return info().vendorId == kTargetVendor && (info().productId & kFamilyMask) == kTargetFamily
        && status.bState == std::uint8_t(eDFUState::dfuIdle);
}

bool DFUDevice::sendFinalBlock(std::uint16_t number, DFUStatus& status)
{
    if (!manifestationTolerant()) {
        // A device that cannot talk while it manifests is not asked for status.
        if (!sendBlock(number, nullptr, 0)) {
            status.bStatus = DFUResult::failed;
            return false;
        }
        return true;
    }
    if (sendBlock(number, nullptr, 0) && pollAfterBlock(status))
        return true;
    return targetFamilyAcceptsIdle(status);
}

bool DFUDevice::download(const std::uint8_t* image, std::uint32_t count, DFUStatus& status)
{
    status = DFUStatus{};
    if (!image || count == 0) {
        status.bStatus = DFUResult::noImage;
        return false;
    }
    if (m_dfuProtocol != 2) {
        status.bStatus = DFUResult::notInDfuMode;
        return false;
    }
    if (m_transferSize == 0 || m_transferSize > kLargestTransferSize) {
        status.bStatus = DFUResult::failed;
        if (GP::reportLevelEnabled(2))
            GP::report(2, "%s: Unsupported wTransferSize (%d)\n", "DFUDevice", int(m_transferSize));
        return false;
    }

    const std::uint16_t blockLength = std::min(m_transferSize, kMaxBlockLength);
    const std::uint32_t fullBlocks = count / blockLength;
    const std::uint16_t rest = std::uint16_t(count % blockLength);
    std::array<std::uint8_t, kMaxBlockLength> block;   // the bus wants a writable buffer
    std::uint16_t number = 0;
    for (std::uint32_t i = 0; i < fullBlocks; ++i, ++number) {
        std::memcpy(block.data(), image + std::size_t(i) * blockLength, blockLength);
        if (!sendBlock(number, block.data(), blockLength) || !pollAfterBlock(status))
            return false;
    }
    if (rest > 0) {
        std::memcpy(block.data(), image + (count - rest), rest);
        if (!sendBlock(number, block.data(), rest) || !pollAfterBlock(status))
            return false;
    }
    if (!sendFinalBlock(number, status))
        return false;
    return manifest(status);
}

// Follows the device from the end of the download until it is back in normal
// operation, reopening this object on the device in its new run.
bool DFUDevice::manifest(DFUStatus& status)
{
    std::uint8_t state = std::uint8_t(eDFUState::dfuError);
    getState(state);
    const bool tolerant = manifestationTolerant();

    USBDeviceFactory factory;
    factory.setCallbacks(
        [this, &state](const USBDeviceOSHandle& handle, const USBDeviceFilter&) {
            USBDeviceInfo identity;
            if (!probeIdentity(handle.path(), typeCode(InterfaceType::VendorDriver), true, ePathFallback::never, identity))
                return;
            if (identity.productId == (info().productId & kFamilyMask)
                && identity.serialNumber == info().serialNumber) {
                close();
                open(handle);
                state = std::uint8_t(eDFUState::dfuManifestWaitReset);
            }
        },
        {});

    const std::chrono::seconds step = tolerant ? 1s : 10s;
    std::chrono::seconds elapsed{0};
    while (status.bStatus == 0) {
        switch (eDFUState(state)) {
        case eDFUState::appIdle:
        case eDFUState::dfuManifestWaitReset:
            status.bState = state;
            status.bStatus = 0;
            return true;
        case eDFUState::dfuIdle:
            return getStatus(status) && status.bStatus == 0;
        case eDFUState::dfuManifestSync:
            if (getStatus(status) && status.bStatus != 0)
                return false;
            state = std::uint8_t(eDFUState::dfuManifest);
            break;
        case eDFUState::dfuManifest:
            GP::clock().sleepFor(step);
            if (elapsed >= kManifestationLimit) {
                status.bStatus = DFUResult::failed;
            } else if (tolerant) {
                if (!getStatus(status))
                    status.bStatus = DFUResult::failed;
                else if (status.bStatus == 0)
                    state = status.bState;
            } else if (elapsed.count() > m_detachTimeout) {
                status.bStatus = DFUResult::failed;
            } else if (const USBDeviceFilter* filter = DeviceCatalog::findFilterByProduct(
                           info().productId & kFamilyMask, typeCode(InterfaceType::VendorDriver))) {
                factory.start(*filter, false);
                factory.stop();
            }
            elapsed += step;
            break;
        default:
            status.bStatus = DFUResult::failed;
            break;
        }
    }
    return false;
}

} // namespace VQ::VHL2
