#include "src/USBDeviceOSImpl.h"

#include "src/OwnInterfaceClaims.h"

#include "VQ/GP/Report.h"
#include "VQ/VHL2/DescriptorParser.h"
#include "src/IdentityReaders.h"
#include "VQ/VHL2/UsbDevicePathParser.h"
#include "VQ/VHL2/bus/UsbBus.h"
#include "VQ/VHL2/bus/UsbErrorCode.h"

#include <algorithm>
#include <chrono>
#include <span>

namespace VQ::VHL2 {

namespace {

// What a request on a closed device gives, as a closed handle would.
constexpr std::uint32_t kInvalidHandle = 6;

constexpr std::uint8_t kStandardDeviceToHost = 0x80;
constexpr std::uint8_t kGetDescriptor = 6;
// One control transfer carries no more on this stack; a configuration longer
// than that is read as far as it goes.
constexpr std::size_t kMaxConfigurationLength = 4096;

// The bytes a request filled; never more than the buffer, whatever the bus says.
template <std::size_t N>
std::span<const std::uint8_t> receivedPart(const std::array<std::uint8_t, N>& buffer, std::size_t received)
{
    return std::span(buffer).first(std::min(received, N));
}

} // namespace

USBDevice::OSImpl::OSImpl(USBDevice& owner)
    : m_owner(owner)
{
}

USBDevice::OSImpl::~OSImpl()
{
    close();
}

bool USBDevice::OSImpl::open(const std::string& path)
{
    return openAt(path, true);
}

bool USBDevice::OSImpl::openDevice(const std::string& path)
{
    return openAt(path, false);
}

bool USBDevice::OSImpl::openAt(const std::string& path, bool claimInterface)
{
    close();
    const auto parts = parseUsbDevicePath(path);
    if (!parts)
        return false;
    std::uint32_t error = UsbErrorCode::success;
    auto handle = usbBus().open(parts->location, error);
    if (!handle)
        return false;
    const bool claims = claimInterface && parts->interfaceNumber;
    if (claims) {
        // Busy while another opening of ours holds it, as the driver let a
        // path be opened twice: share it; the kernel hands it to the first
        // request sent after that opening has closed. Another program's
        // claim is not ours to use.
        const std::uint32_t claimed = handle->claimInterface(*parts->interfaceNumber);
        const bool shared =
            claimed == UsbErrorCode::busy && OwnInterfaceClaims::held(parts->location, *parts->interfaceNumber);
        if (claimed != UsbErrorCode::success && !shared)
            return false;
        OwnInterfaceClaims::add(parts->location, *parts->interfaceNumber);
    }

    std::unique_lock lock(m_mutex);
    m_handle = std::move(handle);
    m_path = path;
    m_interfaceNumber = parts->interfaceNumber.value_or(0);
    m_hasInterface = parts->interfaceNumber.has_value();
    m_claimLocation = claims ? parts->location : std::string();
    return true;
}

void USBDevice::OSImpl::close()
{
    std::unique_ptr<UsbBusHandle> closing;
    {
        std::unique_lock lock(m_mutex);
        closing = std::move(m_handle);
        if (!m_claimLocation.empty())
            OwnInterfaceClaims::remove(m_claimLocation, m_interfaceNumber);
        m_claimLocation.clear();
        m_path.clear();
        m_interfaceNumber = 0;
        m_hasInterface = false;
    }
    // Released outside the lock: closing a device may take a while.
}

bool USBDevice::OSImpl::isOpen() const
{
    std::shared_lock lock(m_mutex);
    return m_handle != nullptr;
}

bool USBDevice::OSImpl::readInfo(USBDeviceInfo& info)
{
    std::string path;
    {
        std::shared_lock lock(m_mutex);
        path = m_path;
    }
    // Nothing of an earlier opening may stay: a serial number left from
    // another device would let it pass for this one.
    info = {};
    if (!readDescriptorIdentity(*this, info, true)) {
        readPathIdentity(path, info);
        return true;
    }
    USBDeviceInfo named;
    readPathIdentity(path, named);
    return info.vendorId == named.vendorId && info.productId == named.productId;
}

bool USBDevice::OSImpl::driverVersion(std::uint32_t&)
{
    return false;
}

std::uint32_t USBDevice::OSImpl::request(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                         std::uint16_t index, std::uint8_t* data, std::uint16_t length,
                                         std::uint32_t* transferred)
{
    if (transferred)
        *transferred = 0;
    // Without a buffer there can be no data stage, whatever the length says.
    if (!data)
        length = 0;

    std::shared_lock lock(m_mutex);
    if (!m_handle)
        return kInvalidHandle;
    std::uint32_t moved = 0;
    const std::uint32_t code = m_handle->controlTransfer(requestType, request, value, index, data, length,
                                                         std::chrono::milliseconds(kRequestTimeoutMs), moved);
    if (code == UsbErrorCode::timeout && GP::reportChannelEnabled("USBDevice"))
        GP::report(1, "%s: deviceIoControl timed out after %d ms)\n", "USBDevice", int(kRequestTimeoutMs));
    if (code == UsbErrorCode::success && transferred)
        *transferred = moved;
    return code;
}

std::uint32_t USBDevice::OSImpl::interfaceRequest(std::uint8_t requestType, std::uint8_t request,
                                                  std::uint16_t value, std::uint8_t* data, std::uint16_t length,
                                                  std::uint32_t* transferred)
{
    return this->request(requestType, request, value, interfaceNumber(), data, length, transferred);
}

std::uint32_t USBDevice::OSImpl::dfuInterface(std::optional<Dfu::tInterface>& answer)
{
    answer.reset();
    std::uint8_t number = 0;
    {
        std::shared_lock lock(m_mutex);
        if (!m_handle)
            return kInvalidHandle;
        if (!m_hasInterface)
            return UsbErrorCode::success; // the device itself is no DFU interface
        number = m_interfaceNumber;
    }

    std::array<std::uint8_t, kMaxConfigurationLength> buffer{};
    const auto readConfiguration = [&](std::size_t length, std::uint32_t& got) {
        return request(kStandardDeviceToHost, kGetDescriptor, std::uint16_t(DescriptorParser::configurationType << 8),
                       0, buffer.data(), std::uint16_t(length), &got);
    };
    std::uint32_t got = 0;
    if (const auto code = readConfiguration(DescriptorParser::configurationHeaderLength, got))
        return code;
    const std::size_t total = DescriptorParser::configurationTotalLength(receivedPart(buffer, got));
    if (total > got) {
        if (const auto code = readConfiguration(std::min(total, kMaxConfigurationLength), got))
            return code;
    }
    // Bytes past wTotalLength are not part of the configuration.
    const std::size_t length = total > 0 ? std::min<std::size_t>(total, got) : got;
    answer = DescriptorParser::parseDfuInterface(receivedPart(buffer, length), number);
    return UsbErrorCode::success;
}

std::uint32_t USBDevice::OSImpl::resetDevice()
{
    std::shared_lock lock(m_mutex);
    if (!m_handle)
        return kInvalidHandle;
    return m_handle->resetDevice();
}

std::uint8_t USBDevice::OSImpl::interfaceNumber() const
{
    std::shared_lock lock(m_mutex);
    return m_interfaceNumber;
}

} // namespace VQ::VHL2
