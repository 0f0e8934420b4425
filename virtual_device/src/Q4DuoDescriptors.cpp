/*
 * Builds the descriptors a virtual Q4Duo returns: the device descriptor, one configuration whose
 * interfaces depend on the operating mode, and the string descriptors. Values come from the
 * profile, while the DFU attributes and transfer size come from the faults. All of them are fixed
 * when the object is built, and VirtualQ4Duo builds a new one at each arrival.
 */
#include "VQ/VirtualDevice/Q4DuoDescriptors.h"

#include "VQ/VirtualDevice/Dfu.h"

#include <initializer_list>

namespace VQ::VirtualDevice {

namespace {

constexpr std::uint8_t kDeviceType = 1;
constexpr std::uint8_t kConfigurationType = 2;
constexpr std::uint8_t kStringType = 3;
constexpr std::uint8_t kInterfaceType = 4;
constexpr std::uint8_t kEndpointType = 5;
constexpr std::uint8_t kClassInterfaceType = 0x24;

std::uint8_t lo(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }

void append(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

void appendInterface(std::vector<std::uint8_t>& out, std::uint8_t number, std::uint8_t endpoints, std::uint8_t cls,
                     std::uint8_t subClass, std::uint8_t protocol, std::uint8_t nameIndex)
{
    // This is the 9-byte interface descriptor with alternate setting 0; nameIndex becomes
    // iInterface.
    append(out, {9, kInterfaceType, number, 0, endpoints, cls, subClass, protocol, nameIndex});
}

void appendFunctionalDescriptor(std::vector<std::uint8_t>& out, const VirtualQ4DuoProfile& profile,
                                const VirtualQ4DuoFaults& faults)
{
    std::uint8_t attributes = Dfu::canDownload;
    if (faults.manifestationTolerant)
        attributes |= Dfu::manifestationTolerant;
    if (faults.willDetach)
        attributes |= Dfu::willDetach;
    // The DFU functional descriptor holds bmAttributes, wDetachTimeOut, wTransferSize and
    // bcdDFUVersion, with each 16-bit field little-endian. Download is always offered and upload
    // never is.
    append(out, {9, Dfu::functionalDescriptorType, attributes, lo(profile.detachTimeout), hi(profile.detachTimeout),
                 lo(faults.transferSize), hi(faults.transferSize), lo(Dfu::version), hi(Dfu::version)});
}

// Application firmware: audio control (no streaming of its own), the vendor
// interface the control surface talks through, and the DFU run-time interface.
void appendNormalInterfaces(std::vector<std::uint8_t>& out, const VirtualQ4DuoProfile& profile,
                            const VirtualQ4DuoFaults& faults)
{
    appendInterface(out, 0, 0, 0x01, 0x01, 0x00, 0);
    // The audio class header is 8 bytes and lists no streaming interfaces, so its total length
    // covers only itself.
    append(out, {8, kClassInterfaceType, 0x01, 0x00, 0x01, 8, 0, 0}); // AC header, bcdADC 1.0, no streaming
    appendInterface(out, 1, 2, 0xFF, 0x00, 0x00, 0);
    // The vendor interface has two 64-byte bulk endpoints, OUT 0x01 and IN 0x81.
    append(out, {7, kEndpointType, 0x01, 0x02, 64, 0, 0});
    append(out, {7, kEndpointType, 0x81, 0x02, 64, 0, 0});
    appendInterface(out, Q4DuoDescriptors::kRuntimeDfuInterface, 0, Dfu::interfaceClass, Dfu::interfaceSubClass,
                    Dfu::runtimeProtocol, Q4DuoDescriptors::kDfuInterfaceNameIndex);
    appendFunctionalDescriptor(out, profile, faults);
}

void appendDfuModeInterfaces(std::vector<std::uint8_t>& out, const VirtualQ4DuoProfile& profile,
                             const VirtualQ4DuoFaults& faults)
{
    // In DFU mode the configuration holds only the DFU interface, numbered 0 and using the
    // DFU-mode protocol.
    appendInterface(out, 0, 0, Dfu::interfaceClass, Dfu::interfaceSubClass, Dfu::dfuModeProtocol,
                    Q4DuoDescriptors::kDfuInterfaceNameIndex);
    appendFunctionalDescriptor(out, profile, faults);
}

// Next code point of UTF-8 text; a malformed sequence gives U+FFFD for its
// first byte and decoding goes on after it.
char32_t nextCodePoint(const std::string& text, std::size_t& pos)
{
    constexpr char32_t kReplacement = 0xFFFD;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(pos++);
    if (lead < 0x80)
        return lead;
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t smallest = 0;
    // Lead bytes 0xC0, 0xC1 and 0xF5 upward, and continuation bytes, cannot start a valid sequence
    // and give U+FFFD. As an example, 0xC3 0xA9 decodes to (0x03 << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead < 0xE0) {
        extra = 1, cp = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        extra = 2, cp = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        extra = 3, cp = lead & 0x07, smallest = 0x10000;
    } else {
        return kReplacement;
    }
    // When too few bytes are left, pos stays just past the lead, so the remaining bytes are
    // decoded on their own.
    if (text.size() - pos < extra)
        return kReplacement;
    for (std::size_t i = 0; i < extra; ++i) {
        if ((at(pos + i) & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (at(pos + i) & 0x3F);
    }
    pos += extra;
    // Overlong forms, values past U+10FFFF and surrogates are rejected after their bytes are
    // consumed, so the whole sequence yields one U+FFFD.
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

} // namespace

Q4DuoDescriptors::Q4DuoDescriptors(const VirtualQ4DuoProfile& profile, const VirtualQ4DuoFaults& faults,
                                   eOperatingMode mode, std::uint16_t revision, const std::string& serialNumber)
{
    const bool dfu = mode == eOperatingMode::dfu;
    const std::uint16_t productId = dfu ? profile.dfuProductId : profile.productId;
    // The device descriptor declares USB 2.0, class given by the interfaces, a 64-byte endpoint 0
    // and one configuration; 16-bit fields are little-endian.
    m_device = {18, kDeviceType, lo(0x0200), hi(0x0200), 0, 0, 0, 64,
                lo(profile.vendorId), hi(profile.vendorId), lo(productId), hi(productId),
                lo(revision), hi(revision), kManufacturerIndex, kProductIndex, kSerialNumberIndex, 1};

    // In DFU mode the DFU interface is the only one, so it is numbered 0.
    m_interfaceCount = dfu ? 1 : 3;
    m_dfuInterface = dfu ? 0 : kRuntimeDfuInterface;
    m_configuration.reserve(64);
    // wTotalLength starts at 0 and is patched once all interfaces are appended. 0x80 marks bus
    // power, and bMaxPower 250 counts 2 mA units, so it stands for 500 mA.
    append(m_configuration, {9, kConfigurationType, 0, 0, m_interfaceCount, 1, 0, 0x80, 250});
    if (dfu)
        appendDfuModeInterfaces(m_configuration, profile, faults);
    else
        appendNormalInterfaces(m_configuration, profile, faults);
    const auto total = static_cast<std::uint16_t>(m_configuration.size());
    m_configuration[2] = lo(total);
    m_configuration[3] = hi(total);

    // Index 0 holds the language list; each other string's index is its position in m_strings.
    m_strings.push_back({4, kStringType, lo(kEnglishUs), hi(kEnglishUs)});
    m_strings.push_back(stringDescriptor(profile.manufacturer));
    m_strings.push_back(stringDescriptor(profile.product));
    m_strings.push_back(stringDescriptor(serialNumber));
    m_strings.push_back(stringDescriptor(profile.product + " DFU"));
}

std::span<const std::uint8_t> Q4DuoDescriptors::string(std::uint8_t index) const
{
    if (index >= m_strings.size())
        return {};
    return m_strings[index];
}

std::vector<std::uint8_t> Q4DuoDescriptors::stringDescriptor(const std::string& utf8)
{
    // bLength is one byte, and 2 header bytes plus 126 UTF-16 units make 254, the most that fits.
    constexpr std::size_t maxUnits = (255 - 2) / 2;
    std::vector<std::uint8_t> out{0, kStringType};
    const auto put = [&](char16_t unit) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = nextCodePoint(utf8, pos);
        // Characters above U+FFFF take a surrogate pair, so U+1F600 gives 0xD83D, 0xDE00. A pair
        // is never split: if only one unit is left, the text ends there.
        if (cp >= 0x10000) {
            if (units + 2 > maxUnits)
                break;
            const char32_t v = cp - 0x10000;
            put(static_cast<char16_t>(0xD800 + (v >> 10)));
            put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
            units += 2;
        } else {
            if (units + 1 > maxUnits)
                break;
            put(static_cast<char16_t>(cp));
            units += 1;
        }
    }
    // bLength is set last, once the truncated length is known.
    out[0] = static_cast<std::uint8_t>(out.size());
    return out;
}

} // namespace VQ::VirtualDevice
