/*
 * Implements RawHost, which opens one device of a UsbBus and claims its DFU interface when the
 * configuration has one. Descriptor and DFU requests each go out as one control transfer with
 * kRequestTimeout. Descriptor fields are read straight from the cached device and configuration
 * descriptors, low byte first as USB lays them out. DFU requests address the interface number that
 * dfuAttributes finds, and most methods return the bus code, where 0 is success. Requests use the
 * handle that open makes, so open must succeed first.
 */
#include "RawHost.h"

#include "VQ/VirtualDevice/Dfu.h"

namespace VQ::VirtualDevice::Testing {

RawHost::RawHost(VHL2::UsbBus& bus)
    : m_bus(bus)
{
}

bool RawHost::open(std::optional<std::uint16_t> productId)
{
    // Any previous handle is dropped first, so a failed open leaves the host closed.
    close();
    std::vector<VHL2::tUsbBusDevice> present;
    m_bus.presentDevices(present);
    for (const auto& device : present) {
        // idProduct is bytes 10 and 11 of the device descriptor, low byte first; bytes 0x00 and
        // 0x24 give 0x2400.
        const auto pid = static_cast<std::uint16_t>(device.deviceDescriptor[10] | (device.deviceDescriptor[11] << 8));
        if (productId && pid != *productId)
            continue;
        std::uint32_t error = 0;
        m_handle = m_bus.open(device.location(), error);
        // A matching device that can't be opened ends the search with false, and later devices are
        // not tried.
        if (!m_handle)
            return false;
        m_device = device;
        // As a careful host does, before it talks to the DFU interface.
        if (const auto dfu = dfuAttributes(); dfu && m_handle->claimInterface(dfu->interfaceNumber) != 0) {
            close();
            return false;
        }
        return true;
    }
    return false;
}

void RawHost::close()
{
    m_handle.reset();
}

std::uint16_t RawHost::productId() const
{
    return static_cast<std::uint16_t>(m_device.deviceDescriptor[10] | (m_device.deviceDescriptor[11] << 8));
}

std::uint16_t RawHost::revision() const
{
    // bcdDevice is bytes 12 and 13.
    return static_cast<std::uint16_t>(m_device.deviceDescriptor[12] | (m_device.deviceDescriptor[13] << 8));
}

std::uint32_t RawHost::control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                               std::uint16_t index, std::span<std::uint8_t> data, std::uint32_t* transferred)
{
    std::uint32_t moved = 0;
    // data.size() is narrowed to wLength's 16 bits. A non-null transferred gets the count the bus
    // reported, even when the code is non-zero.
    const auto code = m_handle->controlTransfer(requestType, request, value, index, data.data(),
                                                static_cast<std::uint16_t>(data.size()), kRequestTimeout, moved);
    if (transferred)
        *transferred = moved;
    return code;
}

std::vector<std::uint8_t> RawHost::descriptor(std::uint8_t type, std::uint8_t index, std::uint16_t length)
{
    std::vector<std::uint8_t> buffer(length);
    std::uint32_t transferred = 0;
    // wIndex carries a language ID only for string descriptors other than index 0, since string 0
    // itself lists the languages; all other descriptors get 0.
    const auto language = static_cast<std::uint16_t>(type == 3 && index != 0 ? 0x0409 : 0);
    // 0x80 is a standard device-to-host request and 6 is GET_DESCRIPTOR, with the type in the high
    // byte of wValue; type 3, index 2 gives 0x0302.
    if (control(0x80, 6, static_cast<std::uint16_t>(type << 8 | index), language, buffer, &transferred) != 0)
        return {};
    // Trimmed to what arrived, so a short descriptor carries no zero padding.
    buffer.resize(transferred);
    return buffer;
}

std::optional<std::string> RawHost::string(std::uint8_t index)
{
    const auto bytes = descriptor(3, index, 255);
    if (bytes.empty())
        return std::nullopt;
    std::string text;
    // Each UTF-16 unit keeps only its low byte, so the text is faithful only for ASCII.
    for (char16_t unit : stringUnits(bytes))
        text.push_back(static_cast<char>(unit));
    return text;
}

std::optional<std::string> RawHost::serialNumber()
{
    // iSerialNumber is byte 16 of the device descriptor.
    return string(m_device.deviceDescriptor[16]);
}

std::optional<RawHost::tDfuAttributes> RawHost::dfuAttributes() const
{
    const auto& config = m_device.configDescriptor;
    bool inDfuInterface = false;
    tDfuAttributes found;
    // Walks the descriptors by bLength. Stopping on a bLength below 2 keeps a zero length from
    // looping forever, and at + 2 <= size ensures the length and type bytes exist.
    for (std::size_t at = 0; at + 2 <= config.size() && config[at] >= 2; at += config[at]) {
        if (config[at + 1] == 4) {
            // Each interface descriptor (type 4) decides, by bInterfaceClass and
            // bInterfaceSubClass, whether the descriptors after it belong to a DFU interface.
            inDfuInterface = config[at + 5] == Dfu::interfaceClass && config[at + 6] == Dfu::interfaceSubClass;
            found.interfaceNumber = config[at + 2];
            found.protocol = config[at + 7];
        } else if (inDfuInterface && config[at + 1] == Dfu::functionalDescriptorType && config[at] >= 9) {
            // The DFU functional descriptor holds bmAttributes, wDetachTimeOut, wTransferSize and
            // bcdDFUVersion. The first one inside a DFU interface is returned together with that
            // interface's number and protocol.
            found.attributes = config[at + 2];
            found.detachTimeout = static_cast<std::uint16_t>(config[at + 3] | (config[at + 4] << 8));
            found.transferSize = static_cast<std::uint16_t>(config[at + 5] | (config[at + 6] << 8));
            found.version = static_cast<std::uint16_t>(config[at + 7] | (config[at + 8] << 8));
            return found;
        }
    }
    return std::nullopt;
}

std::uint16_t RawHost::dfuIndex() const
{
    const auto attributes = dfuAttributes();
    // 0 when there is no DFU interface, so requests then go to interface 0.
    return attributes ? attributes->interfaceNumber : 0;
}

std::uint32_t RawHost::detach()
{
    // DFU_DETACH carries its timeout in milliseconds in wValue, here 1000.
    return control(Dfu::requestTypeOut, Dfu::Detach, 1000, dfuIndex(), {});
}

std::uint32_t RawHost::download(std::uint16_t block, std::span<const std::uint8_t> data)
{
    // The bus only reads from a host-to-device buffer.
    std::span<std::uint8_t> writable(const_cast<std::uint8_t*>(data.data()), data.size());
    return control(Dfu::requestTypeOut, Dfu::Dnload, block, dfuIndex(), writable);
}

RawHost::tStatus RawHost::getStatus()
{
    std::uint8_t bytes[6] = {};
    std::uint32_t transferred = 0;
    tStatus status;
    status.code = control(Dfu::requestTypeIn, Dfu::GetStatus, 0, dfuIndex(), bytes, &transferred);
    if (status.code == 0 && transferred == 6) {
        status.bStatus = bytes[0];
        // bwPollTimeout is three bytes, low first; 0x10, 0x27, 0x00 gives 10000 ms. All fields
        // stay 0 when the request fails or returns fewer than 6 bytes.
        status.pollTimeout = bytes[1] | (bytes[2] << 8) | (bytes[3] << 16);
        status.bState = bytes[4];
    }
    return status;
}

std::optional<std::uint8_t> RawHost::getState()
{
    std::uint8_t state = 0;
    std::uint32_t transferred = 0;
    // nullopt both for a failed transfer and for an empty reply.
    if (control(Dfu::requestTypeIn, Dfu::GetState, 0, dfuIndex(), std::span(&state, 1), &transferred) != 0
        || transferred != 1)
        return std::nullopt;
    return state;
}

std::uint32_t RawHost::abort()
{
    return control(Dfu::requestTypeOut, Dfu::Abort, 0, dfuIndex(), {});
}

std::uint32_t RawHost::clearStatus()
{
    return control(Dfu::requestTypeOut, Dfu::ClrStatus, 0, dfuIndex(), {});
}

std::uint32_t RawHost::reset()
{
    // Goes to the handle directly rather than through control, so it is not a control transfer and
    // does not use kRequestTimeout.
    return m_handle->resetDevice();
}

std::u16string stringUnits(std::span<const std::uint8_t> descriptor)
{
    std::u16string units;
    if (descriptor.size() < 2)
        return units;
    // bLength wins when it is smaller than the buffer. From byte 2 on, byte pairs become units and
    // an odd trailing byte is dropped; bLength 7 in a 10-byte buffer yields only the units from
    // bytes 2-3 and 4-5.
    const std::size_t length = std::min<std::size_t>(descriptor[0], descriptor.size());
    for (std::size_t at = 2; at + 1 < length; at += 2)
        units.push_back(static_cast<char16_t>(descriptor[at] | (descriptor[at + 1] << 8)));
    return units;
}

} // namespace VQ::VirtualDevice::Testing
