/*
 * Forwards a USBDevice's opening, info reading and control transfers to its platform
 * implementation, and keeps the opened flag and the path in step with it. Opening succeeds only
 * when the implementation opens the path and the device's info reads back; then onOpened runs.
 */
#include "VQ/VHL2/USBDevice.h"

#include "src/USBDeviceOSImpl.h"

namespace VQ::VHL2 {

namespace {

constexpr std::uint8_t kVendorWordRequestType = 0xC0;
constexpr std::uint8_t kVendorWordRequest = 0xB3;
constexpr std::uint16_t kVendorWordFirstIndex = 28;

} // namespace

USBDevice::USBDevice()
    : m_impl(std::make_unique<OSImpl>(*this))
{
}

USBDevice::~USBDevice() = default;

bool USBDevice::open(const USBDeviceOSHandle& path)
{
    m_path.clear();
    m_opened = m_impl->open(path.path());
    if (!m_opened)
        return false;
    m_path = path.path();
    if (m_impl->readInfo(m_info)) {
        onOpened();
        return true;
    }
    // Info that does not match the path leaves nothing open: the handle is closed and the path and
    // flag are cleared.
    m_impl->close();
    m_opened = false;
    m_path.clear();
    return false;
}

void USBDevice::close()
{
    m_path.clear();
    m_opened = false;
    m_impl->close();
}

std::uint32_t USBDevice::controlTransfer(USBControlRequest& request)
{
    request.transferred = 0;
    const bool withData = request.data && request.length != 0;
    // The bus carries the caller's buffer as it is, so unlike a driver that
    // wants header and data in one block, nothing is allocated here and a
    // host-to-device request cannot run out of memory.
    std::uint32_t received = 0;
    const std::uint32_t code =
        m_impl->request(request.requestType, request.request, request.value, request.index,
                        withData ? request.data : nullptr, withData ? request.length : 0, &received);
    // Only a successful device-to-host request with a buffer reports received bytes;
    // host-to-device requests leave transferred at 0.
    if (code == 0 && withData && request.deviceToHost())
        request.transferred = received;
    return code;
}

bool USBDevice::readVendorWord(std::uint8_t n, std::uint32_t& value)
{
    std::uint8_t word[2] = {};
    USBControlRequest request;
    request.requestType = kVendorWordRequestType;
    request.request = kVendorWordRequest;
    // Word n is asked at wIndex 28 + n, so n = 2 gives index 30.
    request.index = std::uint16_t(kVendorWordFirstIndex + n);
    request.length = sizeof(word);
    request.data = word;
    if (controlTransfer(request) != 0 || request.transferred < sizeof(word))
        return false;
    // Little-endian: the bytes 0x34, 0x12 give 0x1234.
    value = std::uint32_t(word[0] | word[1] << 8);
    return true;
}

bool USBDevice::onOpened()
{
    return true;
}

} // namespace VQ::VHL2
