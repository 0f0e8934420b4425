/*
 * Builds the virtual device from the options and attaches it to a simulated bus, which m_scopedBus
 * installs for the bench's lifetime. The members are initialised in declaration order, so the
 * device exists before the bus and the bus before it is installed. command turns each typed line
 * into a call on the device, stamped with the clock's current time.
 */
#include "VirtualDeviceBench.h"

#include "VQ/MQ4DUO/RevisionRules.h"
#include "VQ/VirtualDevice/VirtualQ4DuoFaultCatalog.h"

#include "VQ/GP/Clock.h"

#include <sstream>

namespace VQ::MQ4DUO::Demo {

namespace {

// Only the revision differs from the default profile. With upToDate it becomes kImageRevision, so
// the updater finds nothing newer to install.
VirtualDevice::VirtualQ4DuoProfile profileFor(const tDemoOptions& options)
{
    VirtualDevice::VirtualQ4DuoProfile profile;
    if (options.upToDate)
        profile.revision = kImageRevision;
    return profile;
}

} // namespace

VirtualDeviceBench::VirtualDeviceBench(const tDemoOptions& options)
    : m_device(std::make_shared<VirtualDevice::VirtualQ4Duo>(profileFor(options), options.faults))
    // Nobody listens for hot-plug: the updater searches on demand.
    , m_bus(VirtualDevice::HotplugAnnounce{})
    , m_scopedBus(m_bus)
{
    // The device is attached even when --unplugged was given; it is then unplugged at once on the
    // same clock.
    m_bus.attach(m_device, 1, "4");
    if (options.unplugged)
        m_device->unplug(GP::clock().now());
}

std::string VirtualDeviceBench::command(const std::string& line)
{
    std::istringstream words(line);
    std::string verb, argument, extra;
    // A third word lands in extra, so a line such as "plug dfu now" is rejected. Any line with
    // three or more words fails every check.
    words >> verb >> argument >> extra;
    const auto now = GP::clock().now();
    // A blank line gives an empty reply, which main does not print.
    if (verb.empty())
        return {};
    if (verb == "unplug" && argument.empty()) {
        m_device->unplug(now);
        return "virtual device: unplugged";
    }
    if (verb == "plug" && extra.empty() && (argument.empty() || argument == "dfu")) {
        const bool dfu = argument == "dfu";
        m_device->plugIn(now, dfu ? VirtualDevice::eOperatingMode::dfu : VirtualDevice::eOperatingMode::normal);
        return dfu ? "virtual device: plugged in in DFU mode" : "virtual device: plugged in";
    }
    if (verb == "fault" && extra.empty()) {
        const auto faults = VirtualDevice::faultsNamed(argument);
        if (!faults)
            return "virtual device: unknown fault '" + argument + "'";
        // The named faults replace the current set rather than adding to it.
        m_device->setFaults(*faults);
        return "virtual device: fault " + argument;
    }
    return "virtual device: unknown command '" + line + "' (plug, plug dfu, unplug, fault NAME)";
}

std::string VirtualDeviceBench::firmwareLine() const
{
    return "virtual device: firmware " + revisionText(m_device->firmwareRevision());
}

} // namespace VQ::MQ4DUO::Demo
