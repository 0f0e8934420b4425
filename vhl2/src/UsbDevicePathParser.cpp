/*
 * Parses a device path made of vid, pid and rev groups of four hexadecimal digits each, a location
 * and an interface, checking each piece in order and giving nothing on the first mismatch. At the
 * end the parts are formatted again and must equal the input, so only one spelling of a path is
 * accepted.
 */
#include "VQ/VHL2/UsbDevicePathParser.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace VQ::VHL2 {

namespace {

// Consumes prefix from text; false when text does not start with it.
bool take(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

std::optional<std::uint16_t> takeHexWord(std::string_view& text)
{
    // Exactly four digits: from_chars is bounded to them, and a shorter rest fails before anything
    // past the view is read.
    if (text.size() < 4)
        return std::nullopt;
    std::uint16_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + 4, value, 16);
    // A character that is not a hex digit among the four stops from_chars early and fails here;
    // for example, 12g4 ends after 12.
    if (ec != std::errc() || end != text.data() + 4)
        return std::nullopt;
    text.remove_prefix(4);
    return value;
}

// A decimal number within a byte, written without leading zeros.
std::optional<std::uint8_t> byteNumber(std::string_view text)
{
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Leading zeros are refused so that a number has one spelling: 07 fails, 0 and 255 pass, and
    // 256 fails.
    if (ec != std::errc() || ptr != text.data() + text.size() || value > 0xFF || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    return std::uint8_t(value);
}

// "<bus>-<port>.<port>..." ("<bus>-0" for a root hub).
bool isLocation(std::string_view text)
{
    const auto dash = text.find('-');
    if (dash == std::string_view::npos || !byteNumber(text.substr(0, dash)))
        return false;
    std::string_view ports = text.substr(dash + 1);
    while (true) {
        // With no dot, substr(0, npos) takes the rest, which is the last port.
        const auto dot = ports.find('.');
        if (!byteNumber(ports.substr(0, dot)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        ports.remove_prefix(dot + 1);
    }
}

// "dev" (the device itself, no number) or an interface number.
bool parseInterface(std::string_view text, std::optional<std::uint8_t>& number)
{
    number.reset();
    if (text == "dev")
        return true;
    number = byteNumber(text);
    return number.has_value();
}

} // namespace

std::optional<GP::UsbDevicePathParts> parseUsbDevicePath(std::string_view path)
{
    std::string_view rest = path;
    GP::UsbDevicePathParts parts;
    std::optional<std::uint16_t> vid, pid, rev;
    if (!take(rest, "usb#vid_") || !(vid = takeHexWord(rest)) || !take(rest, "&pid_")
        || !(pid = takeHexWord(rest)) || !take(rest, "&rev_") || !(rev = takeHexWord(rest)) || !take(rest, "#"))
        return std::nullopt;

    const auto hash = rest.find('#');
    if (hash == std::string_view::npos)
        return std::nullopt;
    const std::string_view location = rest.substr(0, hash);
    if (!isLocation(location))
        return std::nullopt;
    // Everything after the second hash is the interface, so any further hash makes it unparsable.
    if (!parseInterface(rest.substr(hash + 1), parts.interfaceNumber))
        return std::nullopt;

    parts.vendorId = *vid;
    parts.productId = *pid;
    parts.bcdDevice = *rev;
    parts.location = std::string(location);
    // Upper-case hex digits parse, but are not the form.
    if (GP::formatUsbDevicePath(parts) != path)
        return std::nullopt;
    return parts;
}

} // namespace VQ::VHL2
