#pragma once
// GUID tokens: fixed texts that a filter's guidText may hold in place of a
// registry-form GUID, each standing for one interface class. Catalog filters
// copy these constants.
#include "VQ/GP/Guid.h"
#include "VQ/VHL2/FixedString.h"

#include <optional>

namespace VQ::VHL2::GuidTokens {

using tToken = FixedString<40>;

inline constexpr tToken usbDevice{"usb-guid-magic"};
inline constexpr tToken hid{"hid-guid-magic"};
inline constexpr tToken vendorDfu{"rrvxt-vzsp-bujzu"};
inline constexpr tToken vendorIap{"vqiap-guid-magic"};
inline constexpr tToken vendorBd{"vqbd-guid-magic"};

// {A5DCBF10-6530-11D2-901F-00C04FB951ED}, the generic USB device interface class.
inline constexpr GP::Guid usbDeviceClass{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
// {3E7A9C51-0B6D-4A2F-B8C4-61D0E59F2A73}, the vendor driver interface that carries DFU.
inline constexpr GP::Guid vendorDfuClass{0x3E7A9C51, 0x0B6D, 0x4A2F, {0xB8, 0xC4, 0x61, 0xD0, 0xE5, 0x9F, 0x2A, 0x73}};
// {C41F8B26-7D3E-4C95-A0E7-2B96D8F15C04}
inline constexpr GP::Guid vendorIapClass{0xC41F8B26, 0x7D3E, 0x4C95, {0xA0, 0xE7, 0x2B, 0x96, 0xD8, 0xF1, 0x5C, 0x04}};
// {72B5E0A9-1C48-4D6B-9F3A-E8C27041B6D5}
inline constexpr GP::Guid vendorBdClass{0x72B5E0A9, 0x1C48, 0x4D6B, {0x9F, 0x3A, 0xE8, 0xC2, 0x70, 0x41, 0xB6, 0xD5}};

// The HID interface class: obtained once, then the same object for the rest
// of the process.
const GP::Guid& hidClass();

// The class a token stands for, tried in the order usb, hid, DFU, IAP, BD;
// nothing for text that is not exactly a token.
std::optional<GP::Guid> classOf(const tToken& text);

} // namespace VQ::VHL2::GuidTokens
