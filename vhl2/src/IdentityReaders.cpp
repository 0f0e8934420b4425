/*
 * Reads who a USB device is through standard GET_DESCRIPTOR control requests, or from the ids
 * embedded in its path when it cannot be asked. The descriptor and HID readers share readIdentity,
 * which fetches the device descriptor and copies vendor, product and bcdDevice into the info. It
 * then optionally fetches the product, manufacturer and serial strings, in an order fixed for each
 * reader. String reads go through readStringDescriptor and DescriptorParser, and a string that
 * cannot be read is left empty rather than failing the identity.
 */
#include "src/IdentityReaders.h"

#include "VQ/VHL2/DescriptorParser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace VQ::VHL2 {

namespace {

constexpr std::uint8_t kStandardDeviceToHost = 0x80;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint16_t kEnglishUs = 0x0409;

// wValue carries the descriptor type in its high byte and the index in its low byte. Every caller
// here treats a nonzero return as failure, and the buffer size is cut to 16 bits.
std::uint32_t requestDescriptor(USBDevice::OSImpl& device, std::uint8_t type, std::uint8_t index,
                                std::uint16_t language, std::span<std::uint8_t> buffer, std::uint32_t& received)
{
    return device.request(kStandardDeviceToHost, kGetDescriptor, std::uint16_t(type << 8 | index), language,
                          buffer.data(), std::uint16_t(buffer.size()), &received);
}

// An index of 0 means the device has no such string.
std::string stringOrEmpty(USBDevice::OSImpl& device, std::uint8_t index)
{
    std::string text;
    if (index == 0 || !readStringDescriptor(device, index, text))
        return {};
    return text;
}

std::optional<DescriptorParser::tDeviceIdentity> deviceIdentity(USBDevice::OSImpl& device)
{
    std::array<std::uint8_t, DescriptorParser::deviceDescriptorLength> buffer{};
    std::uint32_t received = 0;
    if (requestDescriptor(device, DescriptorParser::deviceType, 0, 0, buffer, received) != 0)
        return std::nullopt;
    // Only the bytes actually received are parsed, so a short reply fails the parser's length
    // check.
    return DescriptorParser::parseDeviceDescriptor(std::span(buffer).first(std::min<std::size_t>(received, buffer.size())));
}

void takeIds(const DescriptorParser::tDeviceIdentity& identity, USBDeviceInfo& info)
{
    info.vendorId = identity.vendorId;
    info.productId = identity.productId;
    info.bcdDevice = identity.bcdDevice;
}

// The descriptor identity has always asked for the product string first, the
// HID identity for the manufacturer's; each keeps its order.
enum class eStringOrder { productFirst, manufacturerFirst };

bool readIdentity(USBDevice::OSImpl& device, USBDeviceInfo& info, bool withStrings, eStringOrder order)
{
    const auto identity = deviceIdentity(device);
    if (!identity)
        return false;
    // Ids are written only after the device descriptor has parsed, so a false return leaves info
    // untouched.
    takeIds(*identity, info);
    if (!withStrings)
        return true;
    if (order == eStringOrder::productFirst) {
        info.product = stringOrEmpty(device, identity->productIndex);
        info.manufacturer = stringOrEmpty(device, identity->manufacturerIndex);
    } else {
        info.manufacturer = stringOrEmpty(device, identity->manufacturerIndex);
        info.product = stringOrEmpty(device, identity->productIndex);
    }
    // The serial number is always read last, after both of the other strings.
    info.serialNumber = stringOrEmpty(device, identity->serialNumberIndex);
    return true;
}

// Only lowercase letters are accepted, because readPathIdentity lowercases the path before it is
// searched.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::uint16_t pathGroup(std::string_view path, std::string_view tag)
{
    const auto at = path.find(tag);
    // A missing tag, or fewer than four characters after it, gives 0.
    if (at == std::string_view::npos || path.size() - (at + tag.size()) < 4)
        return 0;
    std::uint16_t value = 0;
    for (char c : path.substr(at + tag.size(), 4)) {
        const int digit = hexDigit(c);
        // Digits read so far are kept, so "#vid_12g4" gives 0x12.
        if (digit < 0)
            break;
        value = std::uint16_t(value << 4 | digit);
    }
    return value;
}

} // namespace

bool readDescriptorIdentity(USBDevice::OSImpl& device, USBDeviceInfo& info, bool withStrings)
{
    return readIdentity(device, info, withStrings, eStringOrder::productFirst);
}

bool readStringDescriptor(USBDevice::OSImpl& device, std::uint8_t index, std::string& text)
{
    std::array<std::uint8_t, DescriptorParser::stringBufferLength> buffer{};
    std::uint32_t received = 0;
    // Strings are asked for in US English (0x0409); on any failure, text is left as it was.
    if (requestDescriptor(device, DescriptorParser::stringType, index, kEnglishUs, buffer, received) != 0)
        return false;
    auto decoded =
        DescriptorParser::decodeStringDescriptor(std::span(buffer).first(std::min<std::size_t>(received, buffer.size())));
    if (!decoded)
        return false;
    text = std::move(*decoded);
    return true;
}

bool readHidIdentity(USBDevice::OSImpl& device, USBDeviceInfo& info, bool withStrings)
{
    return readIdentity(device, info, withStrings, eStringOrder::manufacturerFirst);
}

void readPathIdentity(std::string_view path, USBDeviceInfo& info)
{
    std::string lower(path);
    // Lowercasing the path lets the tags match whatever case the path uses.
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    info.vendorId = pathGroup(lower, "#vid_");
    info.productId = pathGroup(lower, "&pid_");
    info.bcdDevice = pathGroup(lower, "&rev_");
}

} // namespace VQ::VHL2
