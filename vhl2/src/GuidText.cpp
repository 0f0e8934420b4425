/*
 * Converts GUIDs between GP::Guid and the 38-character braced text {8-4-4-4-12}. parse checks the
 * length and the braces, reads the 32 hex digits into 16 bytes in written order, and packs them
 * big-endian into data1, data2 and data3, with the last 8 bytes as data4. format writes the same
 * groups back in uppercase.
 */
#include "VQ/VHL2/GuidText.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace VQ::VHL2::GuidText {

namespace {

constexpr std::size_t kRegistryLength = 38;
constexpr std::array<std::size_t, 5> kGroupDigits{8, 4, 4, 4, 12};
constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The 16 bytes in the order they are written.
using tBytes = std::array<std::uint8_t, 16>;

// Starts just after '{'. Because the text has already been checked to be 38 characters, every
// index stays before the closing brace. A dash is required before each group after the first.
bool readBytes(std::string_view text, tBytes& bytes)
{
    std::size_t pos = 1;
    std::size_t byte = 0;
    for (std::size_t group = 0; group < kGroupDigits.size(); ++group) {
        if (group > 0 && text[pos++] != '-')
            return false;
        for (std::size_t i = 0; i < kGroupDigits[group]; i += 2) {
            // Digits are read in pairs, one byte per pair, and either letter case is accepted.
            const int high = hexValue(text[pos]);
            const int low = hexValue(text[pos + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes[byte++] = std::uint8_t(high << 4 | low);
            pos += 2;
        }
    }
    return true;
}

GP::Guid fromBytes(const tBytes& b)
{
    GP::Guid guid{};
    // The first four bytes form data1, with the first byte written as the most significant.
    guid.data1 = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    guid.data2 = std::uint16_t(b[4] << 8 | b[5]);
    guid.data3 = std::uint16_t(b[6] << 8 | b[7]);
    for (std::size_t i = 0; i < 8; ++i)
        guid.data4[i] = b[8 + i];
    return guid;
}

void appendHex(std::string& out, std::uint64_t value, int digits)
{
    // Writes the low digits*4 bits, most significant digit first. Example: the value 0x1A with 2
    // digits gives shifts of 4 and then 0, appending "1A".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHexDigits[(value >> shift) & 0xF];
}

} // namespace

std::optional<GP::Guid> parse(std::string_view text)
{
    if (text.size() != kRegistryLength || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    tBytes bytes{};
    if (!readBytes(text, bytes))
        return std::nullopt;
    return fromBytes(bytes);
}

std::string format(const GP::Guid& guid)
{
    std::string out;
    out.reserve(kRegistryLength);
    out += '{';
    appendHex(out, guid.data1, 8);
    out += '-';
    appendHex(out, guid.data2, 4);
    out += '-';
    appendHex(out, guid.data3, 4);
    out += '-';
    // The first two data4 bytes form the fourth group and the remaining six form the last.
    appendHex(out, guid.data4[0], 2);
    appendHex(out, guid.data4[1], 2);
    out += '-';
    for (std::size_t i = 2; i < 8; ++i)
        appendHex(out, guid.data4[i], 2);
    out += '}';
    return out;
}

} // namespace VQ::VHL2::GuidText
