#pragma once
// Which open file holds each interface of one enumerated device, by usbfs's
// rules: one file at a time, a request to an interface claims it for the file
// that sends it when nobody has, and an interface that is not in the active
// configuration cannot be claimed. Not thread-safe: the handler serialises.
#include "VQ/UmockdevDevice/UsbdevfsFile.h"

#include "VQ/VirtualDevice/ControlTransfer.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>

namespace VQ::UmockdevDevice {

class InterfaceClaims {
public:
    explicit InterfaceClaims(std::span<const std::uint8_t> configDescriptor);

    std::uint8_t configurationValue() const { return m_configurationValue; }
    bool hasInterface(unsigned int number) const;
    // How many alternate settings the interface has; 0 when it is not there.
    std::size_t settingsOf(unsigned int number) const;
    bool hasSetting(unsigned int number, unsigned int setting) const;
    // Held by some file.
    bool isClaimed(unsigned int number) const;
    bool anyClaimed() const { return !m_owners.empty(); }

    // Each returns 0 or the errno usbfs answers with.
    int claim(UsbdevfsFile& file, unsigned int number);   // CLAIMINTERFACE
    int release(UsbdevfsFile& file, unsigned int number); // RELEASEINTERFACE
    // A request the file sends to the interface: its own claim, or a new one.
    int use(UsbdevfsFile& file, unsigned int number);
    // Which interface a control request addresses, and whether the file may.
    int checkRecipient(UsbdevfsFile& file, const VirtualDevice::UsbSetup& setup);

    // The interface's driver lets go of it, whichever file held it.
    void unbind(unsigned int number);
    // Every driver lets go: a reset, or the device going away.
    void unbindAll();
    // A closed file holds nothing any more.
    void forget(const UsbdevfsFile& file);

private:
    std::uint8_t m_configurationValue = 0;
    std::map<std::uint8_t, std::set<std::uint8_t>> m_settings; // by interface number
    std::map<std::uint8_t, std::uint8_t> m_endpointInterface;  // by endpoint address
    std::map<std::uint8_t, UsbdevfsFile*> m_owners;
};

} // namespace VQ::UmockdevDevice
