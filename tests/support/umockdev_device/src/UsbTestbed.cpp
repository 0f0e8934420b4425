/*
 * Wraps one umockdev test bed. Root hubs are added per bus on first use, and addresses are handed
 * out per bus. show and hide write or remove a device's /dev node, attach its ioctl handler, and
 * add or remove its sysfs nodes with their uevents. Each public method that changes the test bed
 * holds m_mutex, and addNode, which does the sysfs work, is only called from under it. Emulated
 * paths become test-bed paths by prefixing the root directory.
 */
#include "VQ/UmockdevDevice/UsbTestbed.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace VQ::UmockdevDevice {

namespace {

constexpr std::uint8_t kFirstDeviceAddress = 2; // 1 is the root hub's
constexpr std::uint8_t kLastAddress = 127;

std::string valueOf(const tSysfsNode::tPairs& pairs, const std::string& key)
{
    // The first match wins, and a missing key gives an empty string.
    const auto found = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; });
    return found == pairs.end() ? std::string() : found->second;
}

std::string withoutNewline(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// NULL-terminated name/value arrays as add_devicev takes them.
class CStringList {
public:
    explicit CStringList(const tSysfsNode::tPairs& pairs)
    {
        for (const auto& [key, value] : pairs) {
            // The array borrows the pairs' strings, so the pairs must outlive every use of get().
            m_pointers.push_back(const_cast<gchar*>(key.c_str()));
            m_pointers.push_back(const_cast<gchar*>(value.c_str()));
        }
        // The trailing null ends the name/value list.
        m_pointers.push_back(nullptr);
    }
    gchar** get() { return m_pointers.data(); }

private:
    std::vector<gchar*> m_pointers;
};

} // namespace

UsbTestbed::UsbTestbed()
    : m_testbed(umockdev_testbed_new())
{
    // The returned string is copied into m_rootDir.
    m_rootDir = GCharPtr(umockdev_testbed_get_root_dir(m_testbed.get())).get();
}

UsbTestbed::~UsbTestbed() = default;

std::string UsbTestbed::hostPath(const std::string& path) const
{
    // path must start with '/': "/dev/bus/usb/001/002" lands at the root directory followed by
    // that path.
    return m_rootDir + path;
}

std::string UsbTestbed::rootHub(std::uint8_t busNumber)
{
    std::lock_guard lock(m_mutex);
    // Later calls for the same bus return the cached syspath and add nothing.
    if (const auto found = m_rootHubs.find(busNumber); found != m_rootHubs.end())
        return found->second;
    const tSysfsDevice hub = sysfsRootHub(busNumber);
    // Its node is a plain file: nothing here talks to a root hub.
    const std::string dir = hostPath(hub.devnode.substr(0, hub.devnode.rfind('/')));
    // Example: devnode "/dev/bus/usb/001/001" needs the directory "/dev/bus/usb/001" under the
    // root.
    g_mkdir_with_parents(dir.c_str(), 0755);
    std::ofstream(hostPath(hub.devnode)).flush();
    // An empty parent puts the hub directly under /sys/devices.
    std::string syspath = addNode(hub.device, {});
    for (const auto& interface : hub.interfaces)
        addNode(interface, syspath);
    m_rootHubs[busNumber] = syspath;
    return syspath;
}

std::uint8_t UsbTestbed::nextAddress(std::uint8_t busNumber)
{
    std::lock_guard lock(m_mutex);
    // A new bus starts at 1, so its first address is 2. After 127, the next address is 2 again.
    std::uint8_t& last = m_lastAddress.try_emplace(busNumber, kFirstDeviceAddress - 1).first->second;
    last = last >= kLastAddress ? kFirstDeviceAddress : std::uint8_t(last + 1);
    return last;
}

std::string UsbTestbed::show(const tSysfsDevice& device, const std::string& parentSyspath, UMockdevIoctlBase* handler)
{
    std::lock_guard lock(m_mutex);
    // The node first, so that whoever hears of the device can open it.
    const std::string node = hostPath(device.devnode);
    g_mkdir_with_parents(node.substr(0, node.rfind('/')).c_str(), 0755);
    std::ofstream(node).flush();
    if (handler) {
        GError* raw = nullptr;
        // A failed attach throws before any sysfs node exists, leaving only the plain node file.
        if (!umockdev_testbed_attach_ioctl(m_testbed.get(), device.devnode.c_str(), handler, &raw)) {
            const GErrorPtr error(raw);
            throw std::runtime_error("cannot emulate " + device.devnode + ": " + (error ? error->message : "?"));
        }
    }
    // sysfs is written after the node, and interfaces after their device, so each "add" uevent
    // finds its parent and the node in place.
    std::string syspath = addNode(device.device, parentSyspath);
    for (const auto& interface : device.interfaces)
        addNode(interface, syspath);
    return syspath;
}

std::string UsbTestbed::addNode(const tSysfsNode& node, const std::string& parentSyspath)
{
    // This computed syspath is only used to write the binary attributes. The path returned is the
    // one umockdev reports.
    const std::string syspath = (parentSyspath.empty() ? std::string("/sys/devices") : parentSyspath) + "/" + node.name;
    // Binary attributes cannot go through add_devicev, whose "add" uevent
    // would then come before them: they are written into the directory first.
    g_mkdir_with_parents(hostPath(syspath).c_str(), 0755);
    for (const auto& [name, bytes] : node.binaryAttributes) {
        std::ofstream out(hostPath(syspath + "/" + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    CStringList attributes(node.attributes);
    CStringList properties(node.properties);
    const GCharPtr added(umockdev_testbed_add_devicev(m_testbed.get(), "usb", node.name.c_str(),
                                                      parentSyspath.empty() ? nullptr : parentSyspath.c_str(),
                                                      attributes.get(), properties.get()));
    // A null result from umockdev is turned into an exception.
    if (!added)
        throw std::runtime_error("cannot add " + syspath + " to the test bed");
    return added.get();
}

void UsbTestbed::hide(const std::string& syspath, const tSysfsDevice& device)
{
    std::lock_guard lock(m_mutex);
    // Unlinking the node first means no new open reaches the device while its removal is
    // announced.
    g_unlink(hostPath(device.devnode).c_str());
    // Interfaces are announced as removed in the reverse of the order they were added, and before
    // their device.
    for (auto it = device.interfaces.rbegin(); it != device.interfaces.rend(); ++it)
        umockdev_testbed_uevent(m_testbed.get(), (syspath + "/" + it->name).c_str(), "remove");
    umockdev_testbed_uevent(m_testbed.get(), syspath.c_str(), "remove");
    umockdev_testbed_remove_device(m_testbed.get(), syspath.c_str());
    GError* raw = nullptr;
    umockdev_testbed_detach_ioctl(m_testbed.get(), device.devnode.c_str(), &raw);
    const GErrorPtr noHandler(raw); // a plain node has none to detach
    // umockdev leaves the links of the children and by device number behind;
    // the same device could not be added again.
    for (const auto& interface : device.interfaces)
        g_unlink(hostPath("/sys/bus/usb/devices/" + interface.name).c_str());
    g_unlink(hostPath("/sys/bus/usb/devices/" + device.device.name).c_str());
    // The "dev" attribute holds "major:minor" with a newline, which is stripped to form the link's
    // name.
    const std::string number = withoutNewline(valueOf(device.device.attributes, "dev"));
    g_unlink(hostPath("/sys/dev/char/" + number).c_str());
}

} // namespace VQ::UmockdevDevice
