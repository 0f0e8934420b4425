#include "src/USBDeviceFactoryOSImpl.h"

#include "VQ/GP/DeviceNotification.h"
#include "VQ/GP/UsbDevicePath.h"
#include "VQ/VHL2/DescriptorParser.h"
#include "VQ/VHL2/GuidTokens.h"
#include "src/DeviceIdentityProbe.h"
#include "VQ/VHL2/InterfaceType.h"
#include "VQ/VHL2/USBDevice.h"
#include "src/USBDeviceOSImpl.h"
#include "VQ/VHL2/UsbDevicePathParser.h"

#include <optional>

namespace VQ::VHL2 {

namespace {

// A family whose second member reports the next product id.
constexpr std::uint16_t kPairedProductId = 0x1100;

bool idsAccepted(const USBDeviceFilter& filter, const USBDeviceInfo& info)
{
    if (filter.vendorId != 0 && filter.vendorId != info.vendorId)
        return false;
    return filter.productId == 0 || filter.productId == info.productId
           || (filter.productId == kPairedProductId && info.productId == kPairedProductId + 1);
}

// Tokens name interfaces that every device of a kind has, so only a filter
// with ids needs to look; of explicit classes only the checked type does.
bool needsIdentityCheck(const USBDeviceFilter& filter)
{
    if (GuidTokens::classOf(filter.guidText))
        return filter.vendorId != 0 || filter.productId != 0;
    return filter.type == typeCode(InterfaceType::VendorDriverChecked);
}

std::optional<GP::Guid> resolvedClass(const USBDeviceFilter& filter)
{
    GP::Guid guid{};
    if (!filter.resolveInterfaceGuid(guid))
        return std::nullopt;
    return guid;
}

} // namespace

USBDeviceFactory::OSImpl::OSImpl(USBDeviceFactory& owner)
    : m_owner(owner)
{
}

USBDeviceFactory::OSImpl::~OSImpl()
{
    stop();
}

bool USBDeviceFactory::OSImpl::start(const USBDeviceFilter& filter, bool watch)
{
    const eInterfaceKind kind = interfaceKindOf(resolvedClass(filter));
    const bool checkIdentity = needsIdentityCheck(filter);
    std::vector<tUsbBusDevice> devices;
    // Nothing changes when the bus cannot be asked: a watching factory goes on
    // matching its old filter against its old interface kind.
    if (!usbBus().presentDevices(devices))
        return false;

    m_kind = kind;
    m_checkIdentity = checkIdentity;
    m_filter = filter;
    if (watch && !m_watching) {
        m_watching = true;
        GP::addListener(this);
    }
    enumerate(devices);
    return true;
}

void USBDeviceFactory::OSImpl::stop()
{
    m_knownPaths.clear();
    if (m_watching) {
        GP::removeListener(this);
        m_watching = false;
    }
}

void USBDeviceFactory::OSImpl::enumerate(const std::vector<tUsbBusDevice>& devices)
{
    // A callback may start this factory again with another filter.
    const eInterfaceKind kind = m_kind;
    for (const auto& device : devices) {
        const auto identity = DescriptorParser::parseDeviceDescriptor(device.deviceDescriptor);
        GP::UsbDevicePathParts parts{identity->vendorId, identity->productId, identity->bcdDevice,
                                     device.location(), std::nullopt};
        if (kind == eInterfaceKind::device) {
            handleArrival(GP::formatUsbDevicePath(parts));
            continue;
        }
        // Alternate settings share their interface's path; the first one is
        // what the interface is while nobody has chosen another.
        for (const auto& interface : DescriptorParser::parseInterfaces(device.configDescriptor)) {
            if (interface.alternateSetting != 0 || !interfaceMatches(kind, interface.interfaceClass, interface.subClass))
                continue;
            parts.interfaceNumber = interface.number;
            handleArrival(GP::formatUsbDevicePath(parts));
        }
    }
}

void USBDeviceFactory::OSImpl::handleArrival(const std::string& rawPath)
{
    if (rawPath.empty())
        return;
    const USBDeviceOSHandle handle(rawPath);
    m_knownPaths[handle.path()] = false;
    if (!accepts(handle.path()))
        return;
    m_knownPaths[handle.path()] = true;
    if (!m_owner.m_arrival)
        return;
    // Copies, so that a callback that sets other callbacks or starts the
    // factory again does not pull them from under the running call.
    const auto arrival = m_owner.m_arrival;
    const USBDeviceFilter filter = m_filter;
    arrival(handle, filter);
}

void USBDeviceFactory::OSImpl::handleRemoval(const std::string& rawPath)
{
    const USBDeviceOSHandle handle(rawPath);
    const auto known = m_knownPaths.find(handle.path());
    if (known == m_knownPaths.end())
        return;
    if (known->second && m_owner.m_removal) {
        const auto removal = m_owner.m_removal;
        const USBDeviceFilter filter = m_filter;
        removal(handle, filter);
    }
    // By key: the callback may have stopped the factory and emptied the map.
    m_knownPaths.erase(handle.path());
}

bool USBDeviceFactory::OSImpl::accepts(const std::string& path) const
{
    if (!m_checkIdentity)
        return canOpen(path);
    USBDeviceInfo info;
    return readIdentity(path, info) && idsAccepted(m_filter, info);
}

bool USBDeviceFactory::OSImpl::readIdentity(const std::string& path, USBDeviceInfo& info) const
{
    return probeIdentity(path, m_filter.type, false, ePathFallback::genericTypes, info);
}

void USBDeviceFactory::OSImpl::onDeviceInterfaceChange(eChangeKind kind, const tDeviceInterfaceRecord& record)
{
    if (!announcedHere(record))
        return;
    if (kind == Arrival)
        handleArrival(record.devicePath);
    else if (kind == Removal)
        handleRemoval(record.devicePath);
}

// The platform announces the device and each of its interfaces with the
// class codes of what arrived; the kind of the filter picks which it wants.
bool USBDeviceFactory::OSImpl::announcedHere(const tDeviceInterfaceRecord& record) const
{
    const auto parts = parseUsbDevicePath(USBDeviceOSHandle(record.devicePath).path());
    if (!parts)
        return false;
    if (m_kind == eInterfaceKind::device)
        return !parts->interfaceNumber;
    return parts->interfaceNumber && interfaceMatches(m_kind, record.interfaceClass, record.interfaceSubClass);
}

} // namespace VQ::VHL2
