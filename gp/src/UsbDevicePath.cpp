/*
 * Turns the properties of a Linux USB uevent into a device-interface record whose path has the
 * form usb#vid_…&pid_…&rev_…#location#interface. deviceInterfaceRecordFromUevent accepts only
 * usb_device and usb_interface events. It parses the hex product triple and the decimal class
 * triple, reads the bus location, and for interfaces also the interface number, from the last
 * DEVPATH component. It then passes these parts to formatUsbDevicePath. Any malformed field makes
 * the whole conversion return nullopt instead of a partial record. usbLocation builds the same
 * location text from a bus number and a port list.
 */
#include "VQ/GP/UsbDevicePath.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace VQ::GP {

namespace {

// Parses all of text in the given base. Empty text, more than 8 characters, trailing characters or
// a value above max give nullopt. The length limit keeps even 8 hex digits within an unsigned
// long.
template <typename T>
std::optional<T> parseNumber(std::string_view text, int base, T max)
{
    unsigned long value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (ec != std::errc() || ptr != end || value > max)
        return std::nullopt;
    return static_cast<T>(value);
}

// "a/b/c" into its three fields.
std::optional<std::array<std::string_view, 3>> splitTriple(std::string_view text)
{
    std::array<std::string_view, 3> fields;
    // Exactly two slashes are required. A missing one returns nullopt inside the loop, and a third
    // is caught after it; for example, '1a/2b/3c' gives '1a', '2b' and '3c'.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto slash = text.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        fields[i] = text.substr(0, slash);
        text.remove_prefix(slash + 1);
    }
    if (text.find('/') != std::string_view::npos)
        return std::nullopt;
    fields[2] = text;
    return fields;
}

struct tIds {
    std::uint16_t vendorId, productId, bcdDevice;
};

std::optional<tIds> parseProduct(std::string_view product)
{
    const auto fields = splitTriple(product);
    if (!fields)
        return std::nullopt;
    // Product fields are hex, and each must fit in 16 bits.
    const auto vid = parseNumber<std::uint16_t>((*fields)[0], 16, 0xFFFF);
    const auto pid = parseNumber<std::uint16_t>((*fields)[1], 16, 0xFFFF);
    const auto bcd = parseNumber<std::uint16_t>((*fields)[2], 16, 0xFFFF);
    if (!vid || !pid || !bcd)
        return std::nullopt;
    return tIds{*vid, *pid, *bcd};
}

struct tClassTriple {
    std::uint8_t cls, subClass, protocol;
};

std::optional<tClassTriple> parseClassTriple(std::string_view text)
{
    const auto fields = splitTriple(text);
    if (!fields)
        return std::nullopt;
    // Class fields are decimal here, and each must fit in 0 to 255.
    const auto cls = parseNumber<std::uint8_t>((*fields)[0], 10, 0xFF);
    const auto sub = parseNumber<std::uint8_t>((*fields)[1], 10, 0xFF);
    const auto proto = parseNumber<std::uint8_t>((*fields)[2], 10, 0xFF);
    if (!cls || !sub || !proto)
        return std::nullopt;
    return tClassTriple{*cls, *sub, *proto};
}

bool isDigits(std::string_view text)
{
    // Empty text counts as not digits, so a bare 'usb' or a '1-' with no port is rejected.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "1-1.4" or "1-0"; a root hub's sysfs name "usb1" becomes "1-0".
std::optional<std::string> parseLocation(std::string_view name)
{
    // For example, 'usb3' gives '3-0'. Any other name must be bus-port[.port…] with all-digit
    // parts, such as '1-1.4'.
    if (name.starts_with("usb") && isDigits(name.substr(3)))
        return std::string(name.substr(3)) + "-0";
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || !isDigits(name.substr(0, dash)))
        return std::nullopt;
    std::string_view ports = name.substr(dash + 1);
    while (true) {
        const auto dot = ports.find('.');
        // substr with npos takes the rest, so the last port is checked before the loop ends. An
        // empty part, as in '1-1..4' or '1-', fails.
        if (!isDigits(ports.substr(0, dot)))
            return std::nullopt;
        if (dot == std::string_view::npos)
            break;
        ports.remove_prefix(dot + 1);
    }
    return std::string(name);
}

std::string_view lastComponent(std::string_view devPath)
{
    const auto slash = devPath.rfind('/');
    return slash == std::string_view::npos ? devPath : devPath.substr(slash + 1);
}

} // namespace

std::string formatUsbDevicePath(const UsbDevicePathParts& parts)
{
    // A whole device, which has no interface number, gets 'dev' as the last field.
    const std::string interface =
        parts.interfaceNumber ? fmt::format("{}", *parts.interfaceNumber) : std::string("dev");
    // IDs are printed as four lowercase hex digits. For example, vendor 0x1a, product 0x2b,
    // revision 0x100, location '1-4' and interface 0 give 'usb#vid_001a&pid_002b&rev_0100#1-4#0'.
    return fmt::format("usb#vid_{:04x}&pid_{:04x}&rev_{:04x}#{}#{}", parts.vendorId, parts.productId,
                       parts.bcdDevice, parts.location, interface);
}

std::string usbLocation(std::uint8_t bus, std::span<const std::uint8_t> ports)
{
    // No ports means the root hub, which matches the 'usbN' to 'N-0' mapping in parseLocation. Bus
    // 1 with ports {1, 4} gives '1-1.4'.
    if (ports.empty())
        return fmt::format("{}-0", bus);
    return fmt::format("{}-{}", bus, fmt::join(ports, "."));
}

std::optional<DeviceNotificationListener::tDeviceInterfaceRecord>
deviceInterfaceRecordFromUevent(const UsbUeventProperties& properties)
{
    const bool isInterface = properties.devType == "usb_interface";
    if (!isInterface && properties.devType != "usb_device")
        return std::nullopt;

    const auto ids = parseProduct(properties.product);
    // Interfaces carry their class triple in the interface property, and whole devices carry it in
    // type.
    const auto classes = parseClassTriple(isInterface ? properties.interface : properties.type);
    if (!ids || !classes)
        return std::nullopt;

    UsbDevicePathParts parts{ids->vendorId, ids->productId, ids->bcdDevice, {}, std::nullopt};
    std::string_view name = lastComponent(properties.devPath);
    if (isInterface) {
        // "<location>:<configuration>.<interface>"
        const auto colon = name.find(':');
        // The dot is searched for only after the colon, so the dots of the port chain are skipped.
        // For example, '1-1.4:1.0' has configuration '1' and interface 0 and leaves the location
        // '1-1.4'.
        const auto dot = name.find('.', colon == std::string_view::npos ? name.size() : colon);
        if (colon == std::string_view::npos || dot == std::string_view::npos
            || !isDigits(name.substr(colon + 1, dot - colon - 1)))
            return std::nullopt;
        parts.interfaceNumber = parseNumber<std::uint8_t>(name.substr(dot + 1), 10, 0xFF);
        if (!parts.interfaceNumber)
            return std::nullopt;
        name = name.substr(0, colon);
    }
    // For a usb_device event the whole last component is the location.
    auto location = parseLocation(name);
    if (!location)
        return std::nullopt;
    parts.location = std::move(*location);

    DeviceNotificationListener::tDeviceInterfaceRecord record;
    record.devicePath = formatUsbDevicePath(parts);
    record.interfaceClass = classes->cls;
    record.interfaceSubClass = classes->subClass;
    record.interfaceProtocol = classes->protocol;
    return record;
}

} // namespace VQ::GP
