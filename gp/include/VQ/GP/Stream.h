#pragma once
// A handle on a storage with typed reads and writes of integers in a chosen
// byte order.
#include <cstdint>

namespace VQ::GP {

class IStorage;

class Stream {
public:
    // Byte order 1: integers are stored in the host's order; any other value:
    // byte-swapped.
    static constexpr std::uint32_t kHostByteOrder = 1;

    explicit Stream(IStorage* storage = nullptr) : m_storage(storage) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    // May be null.
    IStorage* storage() const { return m_storage; }
    std::uint32_t byteOrder() const { return m_byteOrder; }
    void setByteOrder(std::uint32_t byteOrder) { m_byteOrder = byteOrder; }

    // Bytes that do not arrive count as 0; the storage's state tells whether
    // the read fell short.
    std::uint8_t readU8();
    std::uint16_t readU16();
    std::uint32_t readU32();
    std::int32_t readI32();

    // The storage's result: the bytes written.
    std::uint64_t writeU8(std::uint8_t value);
    std::uint64_t writeU32(std::uint32_t value);
    std::uint64_t writeI32(std::int32_t value);

protected:
    void setStorage(IStorage* storage) { m_storage = storage; }

private:
    bool swapped() const { return m_byteOrder != kHostByteOrder; }
    void readBytes(void* destination, std::uint64_t count);

    IStorage* m_storage = nullptr;
    std::uint32_t m_byteOrder = kHostByteOrder;
};

} // namespace VQ::GP
