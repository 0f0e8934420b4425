/*
 * Rebuilds USB wire bytes from libusb's parsed device and configuration descriptors. Writer
 * appends to the caller's vector. Each descriptor writes its standard fields, pads up to its own
 * bLength, then appends the extra bytes libusb kept after it. The configuration is written first,
 * then every interface's alternate settings in order, each followed by its endpoints; wTotalLength
 * is patched in last, once the size is known.
 */
#include "platform/linux/LibusbDescriptorBytes.h"

#include <algorithm>

namespace VQ::VHL2 {

namespace {

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    void byte(std::uint8_t value) { m_bytes.push_back(value); }
    void word(std::uint16_t value)
    {
        // Little-endian as on the wire: 0x0409 becomes 0x09 then 0x04.
        m_bytes.push_back(std::uint8_t(value & 0xFF));
        m_bytes.push_back(std::uint8_t(value >> 8));
    }
    void append(const unsigned char* data, int length)
    {
        // libusb leaves extra null with length 0 when nothing followed a descriptor, so nothing is
        // appended.
        if (data && length > 0)
            m_bytes.insert(m_bytes.end(), data, data + length);
    }
    // A descriptor longer than its standard fields keeps its length, so that
    // a reader walking by bLength stays in step.
    void padTo(std::size_t start, std::uint8_t bLength)
    {
        // An interface with bLength 12 and 9 bytes written gets 3 zero bytes. If bLength is
        // shorter than what was written, nothing is cut, because the larger size wins.
        m_bytes.resize(std::max(m_bytes.size(), start + bLength), 0);
    }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t>& m_bytes;
};

void writeEndpoint(Writer& out, const libusb_endpoint_descriptor& endpoint)
{
    const std::size_t start = out.size();
    out.byte(endpoint.bLength);
    out.byte(endpoint.bDescriptorType);
    out.byte(endpoint.bEndpointAddress);
    out.byte(endpoint.bmAttributes);
    out.word(endpoint.wMaxPacketSize);
    out.byte(endpoint.bInterval);
    // At LIBUSB_DT_ENDPOINT_AUDIO_SIZE or more, the audio endpoint's two extra fields follow; a
    // plain 7-byte endpoint omits them.
    if (endpoint.bLength >= LIBUSB_DT_ENDPOINT_AUDIO_SIZE) {
        out.byte(endpoint.bRefresh);
        out.byte(endpoint.bSynchAddress);
    }
    out.padTo(start, endpoint.bLength);
    out.append(endpoint.extra, endpoint.extra_length);
}

void writeInterface(Writer& out, const libusb_interface_descriptor& interface)
{
    const std::size_t start = out.size();
    out.byte(interface.bLength);
    out.byte(interface.bDescriptorType);
    out.byte(interface.bInterfaceNumber);
    out.byte(interface.bAlternateSetting);
    out.byte(interface.bNumEndpoints);
    out.byte(interface.bInterfaceClass);
    out.byte(interface.bInterfaceSubClass);
    out.byte(interface.bInterfaceProtocol);
    out.byte(interface.iInterface);
    out.padTo(start, interface.bLength);
    out.append(interface.extra, interface.extra_length);
    // Endpoints come after the interface's extra bytes, which is where libusb found those class
    // descriptors.
    for (int i = 0; i < interface.bNumEndpoints; ++i)
        writeEndpoint(out, interface.endpoint[i]);
}

} // namespace

std::array<std::uint8_t, 18> deviceDescriptorBytes(const libusb_device_descriptor& d)
{
    // The 18 bytes of a standard device descriptor in wire order, with each 16-bit field split low
    // byte first.
    return {d.bLength,
            d.bDescriptorType,
            std::uint8_t(d.bcdUSB & 0xFF), std::uint8_t(d.bcdUSB >> 8),
            d.bDeviceClass,
            d.bDeviceSubClass,
            d.bDeviceProtocol,
            d.bMaxPacketSize0,
            std::uint8_t(d.idVendor & 0xFF), std::uint8_t(d.idVendor >> 8),
            std::uint8_t(d.idProduct & 0xFF), std::uint8_t(d.idProduct >> 8),
            std::uint8_t(d.bcdDevice & 0xFF), std::uint8_t(d.bcdDevice >> 8),
            d.iManufacturer,
            d.iProduct,
            d.iSerialNumber,
            d.bNumConfigurations};
}

std::vector<std::uint8_t> configDescriptorBytes(const libusb_config_descriptor& config)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(config.wTotalLength);
    Writer out(bytes);
    out.byte(config.bLength);
    out.byte(config.bDescriptorType);
    out.word(0); // wTotalLength, once the size is known
    out.byte(config.bNumInterfaces);
    out.byte(config.bConfigurationValue);
    out.byte(config.iConfiguration);
    out.byte(config.bmAttributes);
    out.byte(config.MaxPower);
    // Start 0, because the configuration descriptor begins the vector.
    out.padTo(0, config.bLength);
    out.append(config.extra, config.extra_length);
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& interface = config.interface[i];
        // Alternate settings of one interface number are written one after another, as libusb
        // stored them.
        for (int alt = 0; alt < interface.num_altsetting; ++alt)
            writeInterface(out, interface.altsetting[alt]);
    }
    // A rebuilt configuration over 65535 bytes reports 65535 instead of wrapping to a small
    // number.
    const auto total = std::uint16_t(std::min<std::size_t>(bytes.size(), 0xFFFF));
    // The first eight writes always happen, so bytes[2] and bytes[3] are the placeholder word.
    bytes[2] = std::uint8_t(total & 0xFF);
    bytes[3] = std::uint8_t(total >> 8);
    return bytes;
}

} // namespace VQ::VHL2
