// Everything a device says about itself goes through these parsers, so any
// byte string must be safe to give them, and their answers must keep their
// promises: valid UTF-8, lengths within what arrived, paths that read back.
#include "VQ/GP/UsbDevicePath.h"
#include "VQ/VHL2/DescriptorParser.h"
#include "VQ/VHL2/DfuProtocol.h"
#include "src/IdentityReaders.h"
#include "VQ/VHL2/Utf16.h"
#include "VQ/VHL2/UsbDevicePathParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace {

using namespace VQ::VHL2;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Well-formed UTF-8 without surrogates or overlong forms.
bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead < 0xE0)
            extra = 1, cp = lead & 0x1F;
        else if (lead >= 0xE0 && lead < 0xF0)
            extra = 2, cp = lead & 0x0F;
        else if (lead >= 0xF0 && lead < 0xF5)
            extra = 3, cp = lead & 0x07;
        else
            return false;
        if (text.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (next & 0x3F);
        }
        const char32_t smallest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

void stringDescriptor(std::span<const std::uint8_t> bytes)
{
    const auto text = DescriptorParser::decodeStringDescriptor(bytes);
    require(text.has_value() == (bytes.size() >= 4));
    if (!text)
        return;
    require(isValidUtf8(*text));
    // At most 126 units, each at most 3 bytes of UTF-8 (a pair gives 4 for 2).
    require(text->size() <= 126 * 3);
    require(isValidUtf8(utf8FromUtf16Le(bytes)));
}

void configuration(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    const std::uint8_t interface = bytes[0];
    const auto rest = bytes.subspan(1);
    DescriptorParser::configurationTotalLength(rest);
    const auto interfaces = DescriptorParser::parseInterfaces(rest);
    require(interfaces.size() <= rest.size() / 9);
    // A DFU interface found must be one of the interfaces listed, with its protocol.
    if (const auto dfu = DescriptorParser::parseDfuInterface(rest, interface)) {
        require(std::any_of(interfaces.begin(), interfaces.end(), [&](const auto& listed) {
            return listed.number == interface && listed.interfaceClass == Dfu::interfaceClass
                   && listed.subClass == Dfu::interfaceSubClass && listed.protocol == dfu->protocol;
        }));
    }
    DescriptorParser::parseDeviceDescriptor(rest);
}

void path(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const auto parts = parseUsbDevicePath(text))
        require(VQ::GP::formatUsbDevicePath(*parts) == text);
    USBDeviceInfo info;
    readPathIdentity(text, info);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    stringDescriptor(bytes);
    configuration(bytes);
    path(bytes);
    return 0;
}
