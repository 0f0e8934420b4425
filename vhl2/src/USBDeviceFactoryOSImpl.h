#pragma once
// The platform side of USBDeviceFactory: enumerates the interfaces of one
// kind on the USB bus, checks each candidate's identity against the filter,
// and follows arrivals and removals through the platform base's device-change
// notifications while watching.
#include "src/USBDeviceFactoryInterfaceKind.h"

#include "VQ/GP/DeviceNotificationListener.h"
#include "VQ/VHL2/USBDeviceFactory.h"
#include "VQ/VHL2/USBDeviceInfo.h"
#include "VQ/VHL2/bus/UsbBus.h"

#include <map>
#include <string>
#include <vector>

namespace VQ::VHL2 {

class USBDeviceFactory::OSImpl final : public GP::DeviceNotificationListener {
public:
    explicit OSImpl(USBDeviceFactory& owner);
    ~OSImpl() override;
    OSImpl(const OSImpl&) = delete;
    OSImpl& operator=(const OSImpl&) = delete;

    bool start(const USBDeviceFilter& filter, bool watch);
    void stop();

    const std::map<std::string, bool>& knownPaths() const { return m_knownPaths; }
    bool checkIdentity() const { return m_checkIdentity; }

    void onDeviceInterfaceChange(eChangeKind kind, const tDeviceInterfaceRecord& record) override;

private:
    void enumerate(const std::vector<tUsbBusDevice>& devices);
    void handleArrival(const std::string& path);
    void handleRemoval(const std::string& path);
    bool accepts(const std::string& path) const;
    bool readIdentity(const std::string& path, USBDeviceInfo& info) const;
    bool announcedHere(const tDeviceInterfaceRecord& record) const;

    USBDeviceFactory& m_owner;
    USBDeviceFilter m_filter;
    // Stands for the filter's resolved interface class.
    eInterfaceKind m_kind = eInterfaceKind::none;
    bool m_checkIdentity = false;
    bool m_watching = false;
    std::map<std::string, bool> m_knownPaths;
};

} // namespace VQ::VHL2
