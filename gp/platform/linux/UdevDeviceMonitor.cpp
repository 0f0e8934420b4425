/*
 * Watches USB and block devices through libudev. DeviceMonitor::open builds a udev context and a
 * netlink monitor filtered to those two subsystems. The monitor object exposes its socket
 * descriptor for the caller's poll loop. receive drains every pending event and keeps only add and
 * remove. USB events become interface records, and block events become volume changes that carry
 * the device node.
 */
#include "platform/DeviceMonitor.h"

#include "VQ/GP/Trace.h"
#include "VQ/GP/UsbDevicePath.h"

#include <libudev.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string_view>

namespace VQ::GP::platform {

namespace {

// One deleter type has an overload for each libudev object, so each unique_ptr alias drops its
// reference with the matching unref.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using MonitorPtr = std::unique_ptr<udev_monitor, UdevDeleter>;
using DevicePtr = std::unique_ptr<udev_device, UdevDeleter>;

// Maps a null libudev string to an empty view, so callers can compare without null checks.
std::string_view text(const char* value)
{
    return value ? std::string_view(value) : std::string_view();
}

std::string_view property(udev_device* device, const char* name)
{
    return text(udev_device_get_property_value(device, name));
}

// Without a running udev daemon libudev silently mutes the "udev" group (in
// containers and sandboxes), so the kernel's own events are taken instead.
const char* eventSource()
{
    // The presence of the control socket is taken as the sign that the udev daemon runs.
    return access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
}

std::optional<DeviceChange> changeOf(udev_device* device)
{
    const std::string_view action = text(udev_device_get_action(device));
    DeviceNotificationListener::eChangeKind kind;
    if (action == "add")
        kind = DeviceNotificationListener::Arrival;
    else if (action == "remove")
        kind = DeviceNotificationListener::Removal;
    else
        return std::nullopt; // bind, change, move and the like are no arrival or removal

    const std::string_view subsystem = text(udev_device_get_subsystem(device));
    if (subsystem == "usb") {
        // The uevent properties go to the shared record parser. An event it rejects produces no
        // change.
        auto record = deviceInterfaceRecordFromUevent({property(device, "DEVTYPE"), property(device, "DEVPATH"),
                                                       property(device, "PRODUCT"), property(device, "TYPE"),
                                                       property(device, "INTERFACE")});
        if (!record)
            return std::nullopt;
        return InterfaceChange{kind, std::move(*record)};
    }
    if (subsystem == "block") {
        // Without a device node there is no volume name to report, so the event is dropped.
        const char* node = udev_device_get_devnode(device);
        if (!node)
            return std::nullopt;
        return VolumeNameChange{kind, node};
    }
    return std::nullopt;
}

class UdevDeviceMonitor final : public DeviceMonitor {
public:
    // Members are destroyed in reverse order, so the monitor is unreffed before the context it was
    // built from.
    UdevDeviceMonitor(UdevPtr udev, MonitorPtr monitor)
        : m_udev(std::move(udev))
        , m_monitor(std::move(monitor))
    {
    }

    // The descriptor becomes readable when receive has events to drain.
    int fd() const override { return udev_monitor_get_fd(m_monitor.get()); }

    std::vector<DeviceChange> receive() override
    {
        std::vector<DeviceChange> changes;
        // The socket is non-blocking: receive_device returns null once drained.
        while (DevicePtr device{udev_monitor_receive_device(m_monitor.get())}) {
            if (auto change = changeOf(device.get()))
                changes.push_back(std::move(*change));
        }
        return changes;
    }

private:
    UdevPtr m_udev;
    MonitorPtr m_monitor;
};

} // namespace

std::unique_ptr<DeviceMonitor> DeviceMonitor::open()
{
    UdevPtr context{udev_new()};
    if (!context) {
        trace("+GP.DeviceMonitor", "udev_new failed");
        return nullptr;
    }
    MonitorPtr monitor{udev_monitor_new_from_netlink(context.get(), eventSource())};
    if (!monitor) {
        trace("+GP.DeviceMonitor", "cannot open the udev netlink socket");
        return nullptr;
    }
    // Both subsystem filters must be installed before receiving is enabled. On any failure, the
    // deleters release the monitor and the context.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "usb", nullptr) < 0
        || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "block", nullptr) < 0
        || udev_monitor_enable_receiving(monitor.get()) < 0) {
        trace("+GP.DeviceMonitor", "cannot start the udev monitor");
        return nullptr;
    }
    return std::make_unique<UdevDeviceMonitor>(std::move(context), std::move(monitor));
}

} // namespace VQ::GP::platform
