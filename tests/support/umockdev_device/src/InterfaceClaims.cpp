/*
 * Tracks which open file of a device node holds each interface of the active configuration. The
 * constructor reads three things from the configuration descriptor: the interface numbers, their
 * alternate settings and which interface owns each endpoint. Claiming keeps two records in step:
 * the owner map here and the claimed bit mask in each file. Files are held by pointer, so forget
 * must run before a file goes away.
 */
#include "VQ/UmockdevDevice/InterfaceClaims.h"

#include "VQ/UmockdevDevice/UsbConfiguration.h"

#include <cerrno>

namespace VQ::UmockdevDevice {

namespace {

constexpr unsigned int kClaimBits = 64; // usbfs keeps its claims in one unsigned long

std::uint64_t bitOf(unsigned int number)
{
    // Interface 3 gives 0x8. claim, release and use turn away numbers from 64 up before this
    // shift.
    return std::uint64_t(1) << number;
}

} // namespace

InterfaceClaims::InterfaceClaims(std::span<const std::uint8_t> configDescriptor)
{
    const tUsbConfiguration config = parseUsbConfiguration(configDescriptor);
    m_configurationValue = config.value;
    // There is one entry per interface number, gathering each of its alternate settings. An
    // endpoint named in two settings maps to the last interface that names it.
    for (const auto& interface : config.interfaces) {
        m_settings[interface.number].insert(interface.alternateSetting);
        for (const std::uint8_t endpoint : interface.endpoints)
            m_endpointInterface[endpoint] = interface.number;
    }
}

bool InterfaceClaims::hasInterface(unsigned int number) const
{
    // Numbers above 0xFF are checked first, so the narrowing cast cannot fold, say, 0x100 onto
    // interface 0.
    return number <= 0xFF && m_settings.contains(std::uint8_t(number));
}

std::size_t InterfaceClaims::settingsOf(unsigned int number) const
{
    return hasInterface(number) ? m_settings.at(std::uint8_t(number)).size() : 0;
}

bool InterfaceClaims::hasSetting(unsigned int number, unsigned int setting) const
{
    return hasInterface(number) && setting <= 0xFF && m_settings.at(std::uint8_t(number)).contains(std::uint8_t(setting));
}

bool InterfaceClaims::isClaimed(unsigned int number) const
{
    return number <= 0xFF && m_owners.contains(std::uint8_t(number));
}

int InterfaceClaims::claim(UsbdevfsFile& file, unsigned int number)
{
    if (number >= kClaimBits)
        return EINVAL;
    // Claiming again from the same file succeeds without any other check.
    if (file.claimed & bitOf(number))
        return 0;
    if (!hasInterface(number))
        return ENOENT;
    if (isClaimed(number))
        return EBUSY;
    m_owners[std::uint8_t(number)] = &file;
    file.claimed |= bitOf(number);
    return 0;
}

int InterfaceClaims::release(UsbdevfsFile& file, unsigned int number)
{
    if (number >= kClaimBits)
        return EINVAL;
    if (!hasInterface(number))
        return ENOENT;
    // Releasing an interface this file does not hold fails even when another file holds it, so one
    // file cannot free another's claim.
    if (!(file.claimed & bitOf(number)))
        return EINVAL;
    file.claimed &= ~bitOf(number);
    m_owners.erase(std::uint8_t(number));
    return 0;
}

int InterfaceClaims::use(UsbdevfsFile& file, unsigned int number)
{
    if (number >= kClaimBits)
        return EINVAL;
    // Whatever the file does not yet hold is claimed on the fly, so a request aimed at a free
    // interface takes it, and one held by another file gets EBUSY.
    return (file.claimed & bitOf(number)) ? 0 : claim(file, number);
}

int InterfaceClaims::checkRecipient(UsbdevfsFile& file, const VirtualDevice::UsbSetup& setup)
{
    // 0x60 masks the type bits of bmRequestType, and 0x40 is the vendor type.
    if ((setup.requestType & 0x60) == 0x40)
        return 0; // vendor requests go out as they are
    const unsigned int index = setup.index & 0xFF;
    // The low five bits are the recipient; device and other recipients pass. Example: requestType
    // 0x81 with index 0x0002 is for interface 2, which this file then claims.
    switch (setup.requestType & 0x1F) {
    case 1: // interface
        return use(file, index);
    case 2: { // endpoint
        // Endpoint 0, in either direction, belongs to no interface.
        if ((index & ~0x80u) == 0)
            return 0;
        // Some programs name the endpoint without its direction bit.
        auto found = m_endpointInterface.find(std::uint8_t(index));
        if (found == m_endpointInterface.end())
            found = m_endpointInterface.find(std::uint8_t(index ^ 0x80));
        return found == m_endpointInterface.end() ? ENOENT : use(file, found->second);
    }
    default:
        return 0;
    }
}

void InterfaceClaims::unbind(unsigned int number)
{
    if (number > 0xFF)
        return;
    const auto found = m_owners.find(std::uint8_t(number));
    if (found == m_owners.end())
        return;
    found->second->claimed &= ~bitOf(number);
    m_owners.erase(found);
}

void InterfaceClaims::unbindAll()
{
    for (const auto& [number, owner] : m_owners)
        owner->claimed &= ~bitOf(number);
    m_owners.clear();
}

void InterfaceClaims::forget(const UsbdevfsFile& file)
{
    // Only the owner map is touched; the file's own bit mask is left as it is.
    std::erase_if(m_owners, [&](const auto& owner) { return owner.second == &file; });
}

} // namespace VQ::UmockdevDevice
