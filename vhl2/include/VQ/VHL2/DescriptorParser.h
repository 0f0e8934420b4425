#pragma once
// Reading the standard descriptors a device answers with. A device is
// untrusted input: every function here takes exactly the bytes received,
// believes no length field beyond them, and never fails by reading past them.
#include "VQ/VHL2/DfuProtocol.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace VQ::VHL2::DescriptorParser {

inline constexpr std::uint8_t deviceType = 1;
inline constexpr std::uint8_t configurationType = 2;
inline constexpr std::uint8_t stringType = 3;
inline constexpr std::uint8_t interfaceType = 4;

inline constexpr std::size_t deviceDescriptorLength = 18;
inline constexpr std::size_t configurationHeaderLength = 9;
// What a string request asks for: the largest descriptor (255 bytes) with room
// to spare, as the driver interface has always sized it.
inline constexpr std::size_t stringBufferLength = 258;

struct tDeviceIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t bcdDevice = 0;
    std::uint8_t manufacturerIndex = 0;
    std::uint8_t productIndex = 0;
    std::uint8_t serialNumberIndex = 0;

    friend bool operator==(const tDeviceIdentity&, const tDeviceIdentity&) = default;
};

// Nothing when fewer than 18 bytes arrived.
std::optional<tDeviceIdentity> parseDeviceDescriptor(std::span<const std::uint8_t> received);

// The text of a string descriptor: nothing when fewer than 4 bytes arrived.
// bLength counts only as far as the bytes received; the text ends at its
// first NUL unit; unpaired surrogates are dropped.
std::optional<std::string> decodeStringDescriptor(std::span<const std::uint8_t> received);

// wTotalLength of a configuration descriptor's header; 0 when fewer than 4
// bytes arrived.
std::uint16_t configurationTotalLength(std::span<const std::uint8_t> received);

struct tInterface {
    std::uint8_t number = 0;
    std::uint8_t alternateSetting = 0;
    std::uint8_t interfaceClass = 0;
    std::uint8_t subClass = 0;
    std::uint8_t protocol = 0;

    friend bool operator==(const tInterface&, const tInterface&) = default;
};

// The interface descriptors of a configuration, every alternate setting, in
// the order they appear.
std::vector<tInterface> parseInterfaces(std::span<const std::uint8_t> configuration);

// The DFU interface interfaceNumber (class 0xFE, subclass 0x01, any
// alternate setting) and the functional descriptor that follows it before the
// next interface. Nothing when that interface is not a DFU interface.
std::optional<Dfu::tInterface> parseDfuInterface(std::span<const std::uint8_t> configuration,
                                                 std::uint8_t interfaceNumber);

} // namespace VQ::VHL2::DescriptorParser
