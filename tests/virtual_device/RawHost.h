#pragma once
// A bare host for driving the virtual device in tests: raw control transfers
// on one opened device of a bus, the DFU requests spelled out, and nothing
// of the product's device layer.
#include "VQ/VHL2/bus/UsbBus.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace VQ::VirtualDevice::Testing {

class RawHost {
public:
    static constexpr std::chrono::milliseconds kRequestTimeout{500};

    struct tStatus {
        std::uint32_t code = 0; // of the bus
        std::uint8_t bStatus = 0;
        std::uint32_t pollTimeout = 0;
        std::uint8_t bState = 0;
    };

    struct tDfuAttributes {
        std::uint8_t interfaceNumber = 0;
        std::uint8_t protocol = 0;
        std::uint8_t attributes = 0;
        std::uint16_t detachTimeout = 0;
        std::uint16_t transferSize = 0;
        std::uint16_t version = 0;
    };

    explicit RawHost(VHL2::UsbBus& bus);

    // Opens the first present device (with productId, when given); false
    // when there is none.
    bool open(std::optional<std::uint16_t> productId = std::nullopt);
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    const VHL2::tUsbBusDevice& device() const { return m_device; }
    std::uint16_t productId() const;
    std::uint16_t revision() const;

    std::uint32_t control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                          std::span<std::uint8_t> data, std::uint32_t* transferred = nullptr);
    // GET_DESCRIPTOR; empty when the request fails.
    std::vector<std::uint8_t> descriptor(std::uint8_t type, std::uint8_t index, std::uint16_t length);
    // A string descriptor's text, ASCII only; nothing when the request fails.
    std::optional<std::string> string(std::uint8_t index);
    std::optional<std::string> serialNumber();

    // From the opened device's configuration descriptor.
    std::optional<tDfuAttributes> dfuAttributes() const;

    std::uint32_t detach();
    std::uint32_t download(std::uint16_t block, std::span<const std::uint8_t> data);
    tStatus getStatus();
    std::optional<std::uint8_t> getState();
    std::uint32_t abort();
    std::uint32_t clearStatus();
    std::uint32_t reset();

private:
    std::uint16_t dfuIndex() const;

    VHL2::UsbBus& m_bus;
    VHL2::tUsbBusDevice m_device;
    std::unique_ptr<VHL2::UsbBusHandle> m_handle;
};

// UTF-16LE code units of a string descriptor, bLength honoured.
std::u16string stringUnits(std::span<const std::uint8_t> descriptor);

} // namespace VQ::VirtualDevice::Testing
