/*
 * Turns a device model's descriptors, plus the strings read while enumerating it, into the sysfs
 * attributes, uevent properties and interface children that the kernel and udev give a USB device,
 * in their text formats. sysfsRootHub builds a bus's root hub the same way from fixed descriptors.
 * stringDescriptorText turns a string descriptor's UTF-16LE text into UTF-8. The results are plain
 * data, which UsbTestbed writes into the test bed.
 */
#include "VQ/UmockdevDevice/UsbSysfsDevice.h"

#include "VQ/UmockdevDevice/UsbConfiguration.h"

#include <fmt/format.h>

namespace VQ::UmockdevDevice {

namespace {

constexpr int kUsbDeviceMajor = 189;

std::uint16_t wordAt(const std::uint8_t* bytes)
{
    // Descriptor words are little-endian: bytes 0x34 then 0x12 give 0x1234.
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

// What sysfs shows: one interface device each, in its first setting.
std::vector<tUsbInterface> firstSettings(const std::vector<std::uint8_t>& configuration)
{
    auto interfaces = parseUsbConfiguration(configuration).interfaces;
    // Alternate settings other than 0 are dropped, leaving one entry per interface number.
    std::erase_if(interfaces, [](const tUsbInterface& i) { return i.alternateSetting != 0; });
    return interfaces;
}

std::string line(const std::string& text)
{
    return text + "\n";
}

std::string lookup(const tDeviceStrings& strings, std::uint8_t index)
{
    const auto found = strings.byIndex.find(index);
    // A missing index gives an empty attribute rather than no attribute.
    return found == strings.byIndex.end() ? std::string() : found->second;
}

// What udev's rules add for a device with strings: the ids, and the class
// triples of its interfaces.
void addUdevIdentity(tSysfsNode& node, std::uint16_t vendorId, std::uint16_t productId, std::uint16_t bcdDevice,
                     const tDeviceStrings& strings, const std::vector<tUsbInterface>& interfaces)
{
    std::string classes = ":";
    for (const auto& i : interfaces) {
        // Example: interfaces of class ff/00/00, ff/00/00 and 03/00/00 give ":ff0000:030000:".
        // Searching for the triple with its leading colon keeps a match from straddling two
        // triples.
        const auto triple = fmt::format("{:02x}{:02x}{:02x}:", i.interfaceClass, i.subClass, i.protocol);
        if (classes.find(":" + triple) == std::string::npos)
            classes += triple;
    }
    node.properties.insert(node.properties.end(),
                           {{"ID_BUS", "usb"},
                            {"ID_VENDOR_ID", fmt::format("{:04x}", vendorId)},
                            {"ID_MODEL_ID", fmt::format("{:04x}", productId)},
                            {"ID_REVISION", fmt::format("{:04x}", bcdDevice)},
                            {"ID_USB_INTERFACES", classes}});
    // ID_SERIAL_SHORT is only added when a serial number was read.
    if (!strings.serialNumber.empty())
        node.properties.emplace_back("ID_SERIAL_SHORT", strings.serialNumber);
}

} // namespace

std::string usbDevnode(std::uint8_t busNumber, std::uint8_t address)
{
    return fmt::format("/dev/bus/usb/{:03}/{:03}", busNumber, address);
}

tSysfsDevice sysfsDevice(const VirtualDevice::VirtualUsbDevice::tDescription& description,
                         const tDeviceStrings& strings, std::uint8_t busNumber, const std::string& portPath,
                         std::uint8_t address)
{
    const auto& d = description.deviceDescriptor;
    const auto& config = description.configDescriptor;
    const std::uint16_t bcdUsb = wordAt(&d[2]);
    const std::uint16_t vendorId = wordAt(&d[8]);
    const std::uint16_t productId = wordAt(&d[10]);
    const std::uint16_t bcdDevice = wordAt(&d[12]);
    const auto interfaces = firstSettings(config);
    // Each bus gets 128 minors. Example: bus 1, address 2 gives minor 1; bus 3, address 5 gives
    // minor 260.
    const int minor = (busNumber - 1) * 128 + (address - 1);
    const std::string name = fmt::format("{}-{}", busNumber, portPath);
    // This property uses unpadded hex: vendor 0x1234, product 0x0042 and bcdDevice 0x0100 give
    // "1234/42/100".
    const std::string productProperty = fmt::format("{:x}/{:x}/{:x}", vendorId, productId, bcdDevice);
    // Class, subclass and protocol are written in decimal.
    const std::string typeProperty = fmt::format("{}/{}/{}", d[4], d[5], d[6]);

    tSysfsDevice out;
    out.devnode = usbDevnode(busNumber, address);
    tSysfsNode& node = out.device;
    node.name = name;
    // Each text attribute ends in a newline. "version" pads the major number to two places, so
    // bcdUSB 0x0200 reads " 2.00". speed and maxchild are fixed here.
    node.attributes = {
        {"busnum", line(std::to_string(busNumber))},
        {"devnum", line(std::to_string(address))},
        {"devpath", line(portPath)},
        {"dev", line(fmt::format("{}:{}", kUsbDeviceMajor, minor))},
        {"idVendor", line(fmt::format("{:04x}", vendorId))},
        {"idProduct", line(fmt::format("{:04x}", productId))},
        {"bcdDevice", line(fmt::format("{:04x}", bcdDevice))},
        {"bDeviceClass", line(fmt::format("{:02x}", d[4]))},
        {"bDeviceSubClass", line(fmt::format("{:02x}", d[5]))},
        {"bDeviceProtocol", line(fmt::format("{:02x}", d[6]))},
        {"bMaxPacketSize0", line(std::to_string(d[7]))},
        {"bNumConfigurations", line(std::to_string(d[17]))},
        {"version", line(fmt::format("{:2x}.{:02x}", bcdUsb >> 8, bcdUsb & 0xFF))},
        {"speed", line("480")},
        {"maxchild", line("0")},
        {"authorized", line("1")},
        {"removable", line("unknown")},
    };
    // These attributes need at least the nine-byte configuration header. bNumInterfaces and
    // bmAttributes are padded to width 2, and bMaxPower counts units of 2 mA, so 50 shows as
    // "100mA".
    if (config.size() >= 9) {
        node.attributes.insert(node.attributes.end(),
                               {{"bConfigurationValue", line(std::to_string(config[5]))},
                                {"bNumInterfaces", line(fmt::format("{:2}", config[4]))},
                                {"bmAttributes", line(fmt::format("{:2x}", config[7]))},
                                {"bMaxPower", line(fmt::format("{}mA", config[8] * 2))},
                                {"configuration", line(lookup(strings, config[6]))}});
    }
    // Manufacturer, product and serial appear whenever the device descriptor names a string index,
    // even if reading that string gave nothing.
    if (d[14] != 0)
        node.attributes.emplace_back("manufacturer", line(strings.manufacturer));
    if (d[15] != 0)
        node.attributes.emplace_back("product", line(strings.product));
    if (d[16] != 0)
        node.attributes.emplace_back("serial", line(strings.serialNumber));

    // The descriptors attribute is the device descriptor's bytes followed by those of the active
    // configuration.
    std::vector<std::uint8_t> raw(d.begin(), d.end());
    raw.insert(raw.end(), config.begin(), config.end());
    node.binaryAttributes.emplace_back("descriptors", std::move(raw));

    node.properties = {
        {"MAJOR", std::to_string(kUsbDeviceMajor)},
        {"MINOR", std::to_string(minor)},
        {"DEVNAME", out.devnode},
        {"DEVTYPE", "usb_device"},
        {"DRIVER", "usb"},
        {"PRODUCT", productProperty},
        {"TYPE", typeProperty},
        {"BUSNUM", fmt::format("{:03}", busNumber)},
        {"DEVNUM", fmt::format("{:03}", address)},
    };
    addUdevIdentity(node, vendorId, productId, bcdDevice, strings, interfaces);

    // Without a usable configuration descriptor, configuration value 1 goes into each interface's
    // name.
    const std::uint8_t configurationValue = config.size() >= 9 ? config[5] : 1;
    for (const auto& i : interfaces) {
        tSysfsNode child;
        // Example: bus 1, port path "1.4", configuration 1 and interface 2 give "1-1.4:1.2".
        child.name = fmt::format("{}:{}.{}", name, configurationValue, i.number);
        // The modalias uses uppercase hex, unlike the lowercase attributes.
        const std::string modalias =
            fmt::format("usb:v{:04X}p{:04X}d{:04X}dc{:02X}dsc{:02X}dp{:02X}ic{:02X}isc{:02X}ip{:02X}in{:02X}",
                        vendorId, productId, bcdDevice, d[4], d[5], d[6], i.interfaceClass, i.subClass,
                        i.protocol, i.number);
        // bNumEndpoints counts the endpoint descriptors parsed after the interface.
        child.attributes = {
            {"bInterfaceNumber", line(fmt::format("{:02x}", i.number))},
            {"bAlternateSetting", line(fmt::format("{:2}", i.alternateSetting))},
            {"bNumEndpoints", line(fmt::format("{:02x}", i.endpoints.size()))},
            {"bInterfaceClass", line(fmt::format("{:02x}", i.interfaceClass))},
            {"bInterfaceSubClass", line(fmt::format("{:02x}", i.subClass))},
            {"bInterfaceProtocol", line(fmt::format("{:02x}", i.protocol))},
            {"modalias", line(modalias)},
            {"authorized", line("1")},
        };
        if (i.nameIndex != 0)
            child.attributes.emplace_back("interface", line(lookup(strings, i.nameIndex)));
        child.properties = {
            {"DEVTYPE", "usb_interface"},
            {"PRODUCT", productProperty},
            {"TYPE", typeProperty},
            {"INTERFACE", fmt::format("{}/{}/{}", i.interfaceClass, i.subClass, i.protocol)},
            {"MODALIAS", modalias},
        };
        out.interfaces.push_back(std::move(child));
    }
    return out;
}

tSysfsDevice sysfsRootHub(std::uint8_t busNumber)
{
    // A USB 2.0 root hub with one port-status endpoint, as Linux presents it.
    VirtualDevice::VirtualUsbDevice::tDescription hub;
    hub.deviceDescriptor = {18, 1, 0x00, 0x02, 9, 0, 1, 64, 0x6B, 0x1D, 0x02, 0x00, 0x01, 0x06, 3, 2, 1, 1};
    hub.configDescriptor = {9, 2, 25, 0, 1, 1, 0, 0xE0, 0,
                            9, 4, 0, 0, 1, 9, 0, 0, 0,
                            7, 5, 0x81, 3, 4, 0, 12};
    tDeviceStrings strings;
    strings.manufacturer = "Linux";
    strings.product = "Emulated USB bus";
    strings.serialNumber = fmt::format("usb{}", busNumber);
    // Port path "0" and address 1 give the name "1-0" on bus 1, which is replaced by "usb1" below.
    // The interfaces are renamed to "1-0:1.0".
    tSysfsDevice out = sysfsDevice(hub, strings, busNumber, "0", 1);
    out.device.name = fmt::format("usb{}", busNumber);
    for (auto& [key, value] : out.device.attributes) {
        // maxchild is set afterwards because sysfsDevice writes 0 for every device.
        if (key == "maxchild")
            value = line("8");
    }
    for (auto& child : out.interfaces)
        child.name = fmt::format("{}-0:1.0", busNumber);
    return out;
}

std::string stringDescriptorText(const std::vector<std::uint8_t>& descriptor)
{
    std::string text;
    // The read stops at the shorter of bLength and the buffer, so a truncated answer is decoded
    // only as far as it goes, and an empty one gives "".
    const std::size_t length = descriptor.empty() ? 0 : std::min<std::size_t>(descriptor[0], descriptor.size());
    const auto append = [&text](char32_t cp) {
        // Encodes the code point in one byte below 0x80, two below 0x800, three below 0x10000 and
        // four above that.
        if (cp < 0x80) {
            text += char(cp);
        } else if (cp < 0x800) {
            text += char(0xC0 | (cp >> 6));
            text += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            text += char(0xE0 | (cp >> 12));
            text += char(0x80 | ((cp >> 6) & 0x3F));
            text += char(0x80 | (cp & 0x3F));
        } else {
            text += char(0xF0 | (cp >> 18));
            text += char(0x80 | ((cp >> 12) & 0x3F));
            text += char(0x80 | ((cp >> 6) & 0x3F));
            text += char(0x80 | (cp & 0x3F));
        }
    };
    // Text starts after the two header bytes, and a trailing odd byte is ignored. Example: bLength
    // 7 reads only the units at 2 and 4.
    for (std::size_t pos = 2; pos + 1 < length; pos += 2) {
        char32_t unit = wordAt(&descriptor[pos]);
        // A high surrogate followed by a low one is a single code point: 0xD83D then 0xDE00 give
        // 0x1F600, written as four UTF-8 bytes.
        if (unit >= 0xD800 && unit < 0xDC00 && pos + 3 < length) {
            const char32_t low = wordAt(&descriptor[pos + 2]);
            if (low >= 0xDC00 && low < 0xE000) {
                append(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                pos += 2;
                continue;
            }
        }
        // Any other surrogate, alone or wrongly paired, becomes U+FFFD.
        append(unit >= 0xD800 && unit < 0xE000 ? char32_t(0xFFFD) : unit);
    }
    return text;
}

} // namespace VQ::UmockdevDevice
