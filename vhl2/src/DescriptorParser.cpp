/*
 * Turns raw USB descriptor bytes into typed values: the device descriptor's ids and string
 * indexes, a string descriptor's text, a configuration's wTotalLength, its interfaces, and a DFU
 * interface with its functional descriptor. Each parser takes a span of the bytes received and
 * checks lengths before reading, so a short reply gives nullopt, zero or an empty list. The
 * configuration parsers share forEachDescriptor, which hands each descriptor to a callback that
 * returns false to stop the walk. parseDfuInterface uses that stop to end at the functional
 * descriptor or at the next interface.
 */
#include "VQ/VHL2/DescriptorParser.h"

#include "VQ/VHL2/Utf16.h"

#include <algorithm>
#include <cstddef>

namespace VQ::VHL2::DescriptorParser {

namespace {

constexpr std::size_t kInterfaceLength = 9;
// Up to wTransferSize; DFU 1.0 descriptors end there, 1.1 adds bcdDFUVersion.
constexpr std::size_t kDfuFunctionalMinLength = 7;
constexpr std::size_t kDfuFunctionalVersionOffset = 7;

// Reads a little-endian 16-bit field, which is how USB lays them out; the caller must make sure
// at+1 is in range.
std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// Calls visit with each descriptor of a configuration. A bLength below 2
// ends the walk (it cannot move on); one that runs past the end is cut to
// the bytes there are and ends the walk after it.
template <typename Visit>
void forEachDescriptor(std::span<const std::uint8_t> bytes, Visit visit)
{
    std::size_t at = 0;
    // Fewer than two bytes cannot hold bLength and bDescriptorType, so a single trailing byte is
    // ignored. Example: with 20 bytes, a 9-byte descriptor followed by one claiming 12 bytes gives
    // visits of 9 and 11 bytes, and the loop then ends at 20.
    while (bytes.size() - at >= 2) {
        const std::size_t length = bytes[at];
        if (length < 2)
            return;
        const std::size_t available = std::min(length, bytes.size() - at);
        if (!visit(bytes.subspan(at, available)))
            return;
        at += available;
    }
}

// Reading descriptor[1] before the size check stays in range because forEachDescriptor always
// passes at least two bytes. Offsets 2, 3, 5, 6 and 7 are bInterfaceNumber, bAlternateSetting,
// bInterfaceClass, bInterfaceSubClass and bInterfaceProtocol; an interface descriptor that has
// been cut short is not counted.
std::optional<tInterface> interfaceOf(std::span<const std::uint8_t> descriptor)
{
    if (descriptor[1] != interfaceType || descriptor.size() < kInterfaceLength)
        return std::nullopt;
    return tInterface{descriptor[2], descriptor[3], descriptor[5], descriptor[6], descriptor[7]};
}

bool isDfu(const tInterface& interface)
{
    return interface.interfaceClass == Dfu::interfaceClass && interface.subClass == Dfu::interfaceSubClass;
}

} // namespace

std::optional<tDeviceIdentity> parseDeviceDescriptor(std::span<const std::uint8_t> received)
{
    if (received.size() < deviceDescriptorLength)
        return std::nullopt;
    // Offsets 8, 10 and 12 hold idVendor, idProduct and bcdDevice; offsets 14 to 16 hold the
    // manufacturer, product and serial string indexes.
    return tDeviceIdentity{wordAt(received, 8), wordAt(received, 10), wordAt(received, 12),
                           received[14],        received[15],        received[16]};
}

std::optional<std::string> decodeStringDescriptor(std::span<const std::uint8_t> received)
{
    if (received.size() < 4)
        return std::nullopt;
    // bLength is trusted only up to the bytes received. Example: bLength 10 with 10 bytes gives 4
    // UTF-16 units from bytes 2 to 9; an odd bLength of 9 gives 3 units and drops the half unit.
    const std::size_t length = std::min<std::size_t>(received[0], received.size());
    const std::size_t units = length >= 2 ? length / 2 - 1 : 0;
    auto text = received.subspan(2, 2 * units);
    // The text ends at the first unit whose two bytes are both zero, if there is one.
    for (std::size_t i = 0; i < units; ++i) {
        if (text[2 * i] == 0 && text[2 * i + 1] == 0) {
            text = text.first(2 * i);
            break;
        }
    }
    return utf8FromUtf16Le(text);
}

std::uint16_t configurationTotalLength(std::span<const std::uint8_t> received)
{
    // wTotalLength sits at offset 2; a result of 0 means fewer than four bytes came back.
    return received.size() < 4 ? 0 : wordAt(received, 2);
}

std::vector<tInterface> parseInterfaces(std::span<const std::uint8_t> configuration)
{
    std::vector<tInterface> found;
    forEachDescriptor(configuration, [&](std::span<const std::uint8_t> descriptor) {
        if (const auto interface = interfaceOf(descriptor))
            found.push_back(*interface);
        return true;
    });
    return found;
}

std::optional<Dfu::tInterface> parseDfuInterface(std::span<const std::uint8_t> configuration,
                                                 std::uint8_t interfaceNumber)
{
    std::optional<Dfu::tInterface> result;
    // The callback stops the walk in two places: at an interface with another number once the DFU
    // interface has been found, and at the first DFU functional descriptor after it.
    forEachDescriptor(configuration, [&](std::span<const std::uint8_t> descriptor) {
        if (const auto interface = interfaceOf(descriptor)) {
            // Later interface descriptors with the same number are alternate settings of the found
            // interface, so they do not end the search for its functional descriptor.
            if (result)
                return interface->number == interfaceNumber; // its other alternate settings
            // A non-DFU setting of the wanted number is skipped, so a later DFU alternate setting
            // with that number can still be taken.
            if (interface->number == interfaceNumber && isDfu(*interface))
                result = Dfu::tInterface{interface->protocol, std::nullopt};
            return true;
        }
        if (!result || descriptor[1] != Dfu::functionalDescriptorType)
            return true;
        // A shorter functional descriptor still ends the walk but leaves functional unset.
        // bmAttributes is at offset 2, wDetachTimeOut at 3 and wTransferSize at 5.
        if (descriptor.size() >= kDfuFunctionalMinLength) {
            Dfu::tFunctionalDescriptor functional;
            functional.attributes = descriptor[2];
            functional.detachTimeout = wordAt(descriptor, 3);
            functional.transferSize = wordAt(descriptor, 5);
            // A descriptor cut inside bcdDFUVersion still gives its low byte.
            if (descriptor.size() > kDfuFunctionalVersionOffset + 1)
                functional.version = wordAt(descriptor, kDfuFunctionalVersionOffset);
            else if (descriptor.size() > kDfuFunctionalVersionOffset)
                functional.version = descriptor[kDfuFunctionalVersionOffset];
            result->functional = functional;
        }
        return false;
    });
    return result;
}

} // namespace VQ::VHL2::DescriptorParser
