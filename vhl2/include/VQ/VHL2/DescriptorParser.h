#pragma once
// Reading the standard descriptors a device answers with. A device is
// untrusted input: every function here takes exactly the bytes received,
// believes no length field beyond them, and never fails by reading past them.
#include <array>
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
inline constexpr std::uint8_t dfuFunctionalType = 0x21;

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

// The DFU attributes of one interface, in the layout the DFU protocol reads:
// {bInterfaceProtocol, bmAttributes, wDetachTimeOut (LE), wTransferSize (LE),
// low byte of bcdDFUVersion (0 when the descriptor has none)}.
struct tDfuAttributes {
    std::array<std::uint8_t, 7> bytes{};
    // 7 with a complete functional descriptor; 1 when the interface is DFU but
    // its functional descriptor is missing or too short (only the protocol is
    // known, the rest stays 0); 0 when it is not a DFU interface.
    std::uint32_t received = 0;
};

// Looks for interfaceNumber with class 0xFE, subclass 0x01 (any alternate
// setting) and the DFU functional descriptor that follows it, before the
// next interface.
tDfuAttributes parseDfuAttributes(std::span<const std::uint8_t> configuration, std::uint8_t interfaceNumber);

} // namespace VQ::VHL2::DescriptorParser
