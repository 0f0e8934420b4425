#pragma once
// Owners of the libusb resources the bus uses, so that every early return
// gives them back.
#include <libusb.h>

#include <cstdint>
#include <memory>
#include <span>

namespace VQ::VHL2 {

// Shared, so that open handles keep the context alive after the bus that
// made it is gone (the process-wide bus dies with the other statics).
// Returns null, with libusb's error in result, when there is no USB stack.
inline std::shared_ptr<libusb_context> makeLibusbContext(int& result)
{
    libusb_context* context = nullptr;
    result = libusb_init(&context);
    if (result != LIBUSB_SUCCESS)
        return nullptr;
    return std::shared_ptr<libusb_context>(context, libusb_exit);
}

struct LibusbDeviceHandleCloser {
    void operator()(libusb_device_handle* handle) const { libusb_close(handle); }
};
using LibusbDeviceHandle = std::unique_ptr<libusb_device_handle, LibusbDeviceHandleCloser>;

struct LibusbConfigDescriptorFreer {
    void operator()(libusb_config_descriptor* config) const { libusb_free_config_descriptor(config); }
};
using LibusbConfigDescriptor = std::unique_ptr<libusb_config_descriptor, LibusbConfigDescriptorFreer>;

// The devices present when it was made; each stays referenced while the list lives.
class LibusbDeviceList {
public:
    explicit LibusbDeviceList(libusb_context* context)
    {
        m_count = libusb_get_device_list(context, &m_list);
        if (m_count < 0)
            m_list = nullptr;
    }
    ~LibusbDeviceList()
    {
        if (m_list)
            libusb_free_device_list(m_list, 1);
    }
    LibusbDeviceList(const LibusbDeviceList&) = delete;
    LibusbDeviceList& operator=(const LibusbDeviceList&) = delete;

    // libusb's error when the list could not be made, else 0.
    int error() const { return m_count < 0 ? int(m_count) : 0; }

    std::span<libusb_device* const> devices() const
    {
        if (m_count <= 0)
            return {};
        return {m_list, std::size_t(m_count)};
    }

private:
    libusb_device** m_list = nullptr;
    ssize_t m_count = 0;
};

// Takes over an interface that was claimed successfully and releases it when
// destroyed. The handle must outlive it.
class LibusbClaimedInterface {
public:
    LibusbClaimedInterface(libusb_device_handle* handle, std::uint8_t number)
        : m_handle(handle), m_number(number) {}
    ~LibusbClaimedInterface()
    {
        // Fails harmlessly when the device has gone or re-enumerated.
        libusb_release_interface(m_handle, m_number);
    }
    LibusbClaimedInterface(const LibusbClaimedInterface&) = delete;
    LibusbClaimedInterface& operator=(const LibusbClaimedInterface&) = delete;

private:
    libusb_device_handle* m_handle;
    std::uint8_t m_number;
};

} // namespace VQ::VHL2
