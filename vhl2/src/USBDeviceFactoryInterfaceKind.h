#pragma once
// Which USB interfaces a filter's interface class stands for on this stack,
// where interfaces are told apart by their class codes rather than by the
// class GUID a driver registers them under.
#include "VQ/GP/Guid.h"

#include <cstdint>
#include <optional>

namespace VQ::VHL2 {

enum class eInterfaceKind {
    none,    // an interface class that could not be resolved: matches nothing
    device,  // the generic USB device class: the device itself
    dfu,     // the vendor driver's DFU interface: class 0xFE, subclass 0x01
    hid,     // class 3
    vendor,  // any other class GUID: a vendor interface, class 0xFF
};

eInterfaceKind interfaceKindOf(const std::optional<GP::Guid>& interfaceClass);

// For the interface kinds; the device kind matches no interface.
bool interfaceMatches(eInterfaceKind kind, std::uint8_t interfaceClass, std::uint8_t subClass);

} // namespace VQ::VHL2
