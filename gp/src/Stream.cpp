/*
 * Reads and writes bytes and fixed-size integers through an optional IStorage. When swapped() is
 * true, 16- and 32-bit values have their byte order reversed on the way in and out. Without
 * storage, reads give 0 and writes report 0 bytes.
 */
#include "VQ/GP/Stream.h"

#include "VQ/GP/IStorage.h"

namespace VQ::GP {

namespace {

// For example, 0x1234 becomes 0x3412.
std::uint16_t swapBytes(std::uint16_t value)
{
    return std::uint16_t((value >> 8) | (value << 8));
}

std::uint32_t swapBytes(std::uint32_t value)
{
    // For example, 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

} // namespace

void Stream::readBytes(void* destination, std::uint64_t count)
{
    if (m_storage)
        m_storage->read(destination, count);
}

std::uint8_t Stream::readU8()
{
    // The value starts at zero, so with no storage, or a read that copies nothing, the result is
    // 0.
    std::uint8_t value = 0;
    readBytes(&value, sizeof value);
    return value;
}

std::uint16_t Stream::readU16()
{
    std::uint16_t value = 0;
    readBytes(&value, sizeof value);
    return swapped() ? swapBytes(value) : value;
}

std::uint32_t Stream::readU32()
{
    std::uint32_t value = 0;
    readBytes(&value, sizeof value);
    return swapped() ? swapBytes(value) : value;
}

std::int32_t Stream::readI32()
{
    // The bits are reinterpreted, so 0xFFFFFFFF reads as -1.
    return static_cast<std::int32_t>(readU32());
}

std::uint64_t Stream::writeU8(std::uint8_t value)
{
    return m_storage ? m_storage->write(&value, sizeof value) : 0;
}

std::uint64_t Stream::writeU32(std::uint32_t value)
{
    // Swapping before the write mirrors readU32, so a value written and read back under the same
    // swapped() setting comes back unchanged.
    if (swapped())
        value = swapBytes(value);
    return m_storage ? m_storage->write(&value, sizeof value) : 0;
}

std::uint64_t Stream::writeI32(std::int32_t value)
{
    return writeU32(static_cast<std::uint32_t>(value));
}

} // namespace VQ::GP
