#pragma once
// What a healthy Q4 Duo is and how long its own steps take. Everything a test
// switches on to make it misbehave is in VirtualQ4DuoFaults instead.
#include "VQ/GP/Clock.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace VQ::VirtualDevice {

struct VirtualQ4DuoProfile {
    std::uint16_t vendorId = 0x1D2B;
    std::uint16_t productId = 0x2400;    // normal operation
    std::uint16_t dfuProductId = 0x2402; // DFU mode
    std::uint16_t revision = 0x0028;     // bcdDevice of the installed firmware
    // bcdDevice once a downloaded image has been manifested.
    std::uint16_t revisionAfterUpdate = 0x0029;

    std::string manufacturer = "Mixora";
    std::string product = "Q4 Duo";
    std::string serialNumber = "MQ4D-000123";

    // Answers of vendor request 0xB3 at wIndex 28 + n, normal operation only.
    std::array<std::uint16_t, 4> vendorWords{0x0100, 0x0001, 0x0000, 0x0000};

    // wDetachTimeOut of the functional descriptor, in milliseconds. A device
    // that does not detach by itself waits this long for a USB reset.
    std::uint16_t detachTimeout = 255;

    // From the first status request after the final block until the new
    // firmware is in place.
    GP::Clock::duration manifestationTime = std::chrono::milliseconds(1500);
    // From leaving the bus (detach, reset, restart) until the next enumeration.
    GP::Clock::duration reenumerationDelay = std::chrono::seconds(1);

    // Image bytes reserved up front, so that a download does not allocate.
    std::size_t imageCapacity = 512 * 1024;
};

} // namespace VQ::VirtualDevice
