/*
 * Mirrors one device model onto the test bed. While the model describes itself as present, it is
 * enumerated as the kernel would (strings read, configuration set), given the next address on its
 * bus and shown with its sysfs nodes and usbdevfs handler. When it vanishes or reports a new
 * enumeration, it is hidden. A follower thread repeats this, waking at the model's next presence
 * change, at most 100 ms apart, or when the handler reports a request that may have moved the
 * device. m_mutex guards the shown state between that thread, update and the destructor.
 */
#include "VQ/UmockdevDevice/UmockdevUsbAttachment.h"

#include "VQ/UmockdevDevice/UsbConfiguration.h"

#include "VQ/GP/Clock.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

namespace VQ::UmockdevDevice {

namespace {

using namespace std::chrono_literals;
using VirtualDevice::UsbSetup;

// Changes nobody announces (a test pulling the cable) are seen this late.
constexpr auto kFollowPeriod = 100ms;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kSetConfiguration = 9;
constexpr std::uint16_t kStringDescriptor = 3 << 8;
constexpr std::uint16_t kLongestString = 255;

// The string indexes the kernel reads: the device's three and those of the
// configuration and its interfaces.
std::set<std::uint8_t> stringIndexes(const VirtualDevice::VirtualUsbDevice::tDescription& description)
{
    // Bytes 14 to 16 of the device descriptor are its manufacturer, product and serial number
    // string indexes.
    const auto& d = description.deviceDescriptor;
    const tUsbConfiguration config = parseUsbConfiguration(description.configDescriptor);
    std::set<std::uint8_t> indexes{d[14], d[15], d[16], config.nameIndex};
    for (const auto& interface : config.interfaces)
        indexes.insert(interface.nameIndex);
    // Index 0 means no string, so it is never asked for. The set also asks for a shared index only
    // once.
    indexes.erase(0);
    return indexes;
}

} // namespace

// m_parent adds the bus's root hub on first use. The handler's callback only wakes the follower
// and never takes m_mutex.
UmockdevUsbAttachment::UmockdevUsbAttachment(UsbTestbed& testbed,
                                             std::shared_ptr<VirtualDevice::VirtualUsbDevice> device,
                                             std::uint8_t busNumber, std::string portPath)
    : m_testbed(testbed)
    , m_device(std::move(device))
    , m_busNumber(busNumber)
    , m_portPath(std::move(portPath))
    , m_parent(testbed.rootHub(busNumber))
    , m_handler(m_device, [this] { wake(); })
{
    // The device is shown before the follower starts, so a device present at construction is on
    // the bus when the constructor returns.
    update();
    m_follower = std::jthread([this](std::stop_token stop) { follow(stop); });
}

UmockdevUsbAttachment::~UmockdevUsbAttachment()
{
    // The follower is stopped and joined before hiding, so it cannot show the device again
    // afterwards.
    m_follower.request_stop();
    m_follower.join();
    std::lock_guard lock(m_mutex);
    if (m_shown)
        hide();
}

void UmockdevUsbAttachment::update()
{
    std::lock_guard lock(m_mutex);
    mirror();
}

std::string UmockdevUsbAttachment::location() const
{
    return std::to_string(m_busNumber) + "-" + m_portPath;
}

std::uint8_t UmockdevUsbAttachment::address() const
{
    std::lock_guard lock(m_mutex);
    return m_shown ? m_shown->address : 0;
}

void UmockdevUsbAttachment::wake()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_wakeRequested = true;
    }
    // The flag set under m_wakeMutex keeps a wake from being lost when the follower is not waiting
    // yet.
    m_woken.notify_one();
}

void UmockdevUsbAttachment::follow(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        GP::Clock::duration wait = kFollowPeriod;
        {
            std::lock_guard lock(m_mutex);
            mirror();
            const auto now = GP::clock().now();
            // Example: a change due in 30 ms gives a 30 ms wait. One already past clamps to zero,
            // so the loop mirrors again at once. With none due, the wait stays at 100 ms.
            if (const auto change = m_device->nextPresenceChange(now))
                wait = std::clamp<GP::Clock::duration>(*change - now, GP::Clock::duration::zero(), kFollowPeriod);
        }
        std::unique_lock lock(m_wakeMutex);
        // The wait ends early on a wake or a stop request, and the flag is cleared whichever ended
        // it.
        m_woken.wait_for(lock, stop, wait, [this] { return m_wakeRequested; });
        m_wakeRequested = false;
    }
}

void UmockdevUsbAttachment::mirror()
{
    const auto description = m_device->describe(GP::clock().now());
    // A new enumeration number means the device re-enumerated, so it is hidden and shown again, at
    // a fresh address, in the same call.
    if (m_shown && (!description || description->enumeration != m_shown->enumeration))
        hide();
    if (description && !m_shown)
        show(*description);
}

// What the kernel asks a new device before it announces it: the strings of
// its sysfs attributes, then its configuration is set.
tDeviceStrings UmockdevUsbAttachment::enumerate(const VirtualDevice::VirtualUsbDevice::tDescription& description)
{
    const auto ask = [&](const UsbSetup& setup, std::vector<std::uint8_t>& data) {
        const auto result = m_device->controlTransfer(description.enumeration, setup, data, GP::clock().now());
        // A transfer that did not complete leaves an empty buffer, which later reads treat as no
        // answer.
        data.resize(result.outcome == VirtualDevice::eTransferOutcome::completed ? result.transferred : 0);
    };
    tDeviceStrings strings;
    std::vector<std::uint8_t> languages(kLongestString);
    // String descriptor 0 lists the languages. Its bytes 2 and 3 hold the first one,
    // little-endian, and that language is used for every later string.
    ask({0x80, kGetDescriptor, kStringDescriptor, 0, kLongestString}, languages);
    // With fewer than four bytes there is no language, and all strings stay empty.
    if (languages.size() >= 4) {
        const auto language = std::uint16_t(languages[2] | languages[3] << 8);
        for (const std::uint8_t index : stringIndexes(description)) {
            std::vector<std::uint8_t> text(kLongestString);
            ask({0x80, kGetDescriptor, std::uint16_t(kStringDescriptor | index), language, kLongestString}, text);
            strings.byIndex[index] = stringDescriptorText(text);
        }
    }
    const auto& d = description.deviceDescriptor;
    // operator[] yields an empty string for index 0 or for an index never read.
    strings.manufacturer = strings.byIndex[d[14]];
    strings.product = strings.byIndex[d[15]];
    strings.serialNumber = strings.byIndex[d[16]];
    // A value of 0, which is also what a descriptor that does not parse gives, skips
    // SET_CONFIGURATION.
    if (const auto value = parseUsbConfiguration(description.configDescriptor).value) {
        std::vector<std::uint8_t> none;
        ask({0x00, kSetConfiguration, value, 0, 0}, none);
    }
    return strings;
}

void UmockdevUsbAttachment::show(const VirtualDevice::VirtualUsbDevice::tDescription& description)
{
    tShown shown;
    shown.enumeration = description.enumeration;
    shown.address = m_testbed.nextAddress(m_busNumber);
    shown.sysfs = sysfsDevice(description, enumerate(description), m_busNumber, m_portPath, shown.address);
    // The handler learns of the node before the test bed announces it, so a program reacting to
    // the "add" uevent finds its requests answered.
    m_handler.nodeShown({description.enumeration, shown.address, shown.sysfs.devnode, description.configDescriptor});
    shown.syspath = m_testbed.show(shown.sysfs, m_parent, m_handler.object());
    m_shown = std::move(shown);
}

void UmockdevUsbAttachment::hide()
{
    // The handler goes first, so open files get ENODEV and their URBs end before the node and
    // sysfs entries disappear.
    m_handler.nodeHidden(m_shown->sysfs.devnode);
    m_testbed.hide(m_shown->syspath, m_shown->sysfs);
    m_shown.reset();
}

} // namespace VQ::UmockdevDevice
