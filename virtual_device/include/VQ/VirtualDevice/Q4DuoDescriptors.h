#pragma once
// The descriptors one enumeration of the Q4 Duo answers with. Normal
// operation: an audio control interface, a vendor interface with a bulk pair
// and the DFU run-time interface. DFU mode: the DFU interface alone. Built once
// per enumeration; the requests read them without allocating.
#include "VQ/VirtualDevice/OperatingMode.h"
#include "VQ/VirtualDevice/VirtualQ4DuoFaults.h"
#include "VQ/VirtualDevice/VirtualQ4DuoProfile.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace VQ::VirtualDevice {

class Q4DuoDescriptors {
public:
    static constexpr std::uint8_t kManufacturerIndex = 1;
    static constexpr std::uint8_t kProductIndex = 2;
    static constexpr std::uint8_t kSerialNumberIndex = 3;
    static constexpr std::uint8_t kDfuInterfaceNameIndex = 4;
    static constexpr std::uint8_t kRuntimeDfuInterface = 2;
    static constexpr std::uint16_t kEnglishUs = 0x0409;

    Q4DuoDescriptors(const VirtualQ4DuoProfile& profile, const VirtualQ4DuoFaults& faults, eOperatingMode mode,
                     std::uint16_t revision, const std::string& serialNumber);

    const std::array<std::uint8_t, 18>& device() const { return m_device; }
    const std::vector<std::uint8_t>& configuration() const { return m_configuration; }
    // Index 0 is the language list. Empty when the device has no such string.
    std::span<const std::uint8_t> string(std::uint8_t index) const;

    std::uint8_t dfuInterface() const { return m_dfuInterface; }
    bool hasInterface(std::uint8_t number) const { return number < m_interfaceCount; }

    // A string descriptor of UTF-8 text in UTF-16LE, cut to what bLength holds.
    static std::vector<std::uint8_t> stringDescriptor(const std::string& utf8);

private:
    std::array<std::uint8_t, 18> m_device{};
    std::vector<std::uint8_t> m_configuration;
    std::vector<std::vector<std::uint8_t>> m_strings;
    std::uint8_t m_dfuInterface = 0;
    std::uint8_t m_interfaceCount = 0;
};

} // namespace VQ::VirtualDevice
