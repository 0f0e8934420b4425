/*
 * Checks Stream's typed reads and writes over MemoryStorage. Byte order 1 means host order; the
 * other values tested swap the bytes. Missing bytes count as zero, and a Stream without storage
 * reads zero and writes nothing. The helpers hostValue and swappedValue build each expected value
 * from raw bytes on their own, so the expectations hold on either host byte order. The FileStream
 * test writes through the stream's own file storage and reads the result back from a new stream.
 */
#include "VQ/GP/FileStream.h"
#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/Stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace VQ::GP {
namespace {

// Uses memcpy, so reading from an unaligned offset is well defined.
template <typename T>
T hostValue(const std::uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Reverses the bytes before reading them in host order, giving the value in the order opposite to
// the host's.
template <typename T>
T swappedValue(const std::uint8_t* bytes)
{
    std::uint8_t reversed[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        reversed[i] = bytes[sizeof(T) - 1 - i];
    return hostValue<T>(reversed);
}

TEST(Stream, TypedReadsHonourTheByteOrder)
{
    // Holds a U8 at offset 0, a U16 at 1, a U32 at 3 and an I32 at 7; the last four bytes have the
    // top bit set at both ends, so the I32 is negative in either order.
    const std::array<std::uint8_t, 11> bytes{0xA1, 0x01, 0x02, 0x11, 0x12, 0x13, 0x14, 0xF1, 0xF2, 0xF3, 0xF4};
    for (const std::uint32_t byteOrder : {1u, 0u, 2u}) {
        SCOPED_TRACE(testing::Message() << "byte order " << byteOrder);
        MemoryStorage storage;
        ASSERT_TRUE(storage.openReadOnly(bytes.data(), bytes.size()));
        Stream stream(&storage);
        stream.setByteOrder(byteOrder);
        const bool host = byteOrder == 1;
        EXPECT_EQ(stream.readU8(), 0xA1);
        EXPECT_EQ(stream.readU16(), host ? hostValue<std::uint16_t>(&bytes[1]) : swappedValue<std::uint16_t>(&bytes[1]));
        EXPECT_EQ(stream.readU32(), host ? hostValue<std::uint32_t>(&bytes[3]) : swappedValue<std::uint32_t>(&bytes[3]));
        const std::int32_t negative = stream.readI32();
        EXPECT_EQ(negative, host ? hostValue<std::int32_t>(&bytes[7]) : swappedValue<std::int32_t>(&bytes[7]));
        EXPECT_LT(negative, 0);
        // The 11 bytes are used up exactly, so the storage is at End, not Failed.
        EXPECT_EQ(storage.state(), IStorage::StateEnd);
    }
}

TEST(Stream, TypedWritesHonourTheByteOrder)
{
    for (const std::uint32_t byteOrder : {1u, 0u}) {
        SCOPED_TRACE(testing::Message() << "byte order " << byteOrder);
        MemoryStorage storage;
        ASSERT_TRUE(storage.openOwned(0, 16));
        Stream stream(&storage);
        stream.setByteOrder(byteOrder);
        EXPECT_EQ(stream.writeU8(0x7F), 1u);
        EXPECT_EQ(stream.writeU32(0x11223344u), 4u);
        EXPECT_EQ(stream.writeI32(-2), 4u);
        // 1 + 4 + 4 bytes written.
        ASSERT_EQ(storage.size(), 9u);
        const std::uint8_t* data = storage.data();
        EXPECT_EQ(data[0], 0x7F);
        if (byteOrder == 1) {
            EXPECT_EQ(hostValue<std::uint32_t>(data + 1), 0x11223344u);
            EXPECT_EQ(hostValue<std::int32_t>(data + 5), -2);
        } else {
            EXPECT_EQ(swappedValue<std::uint32_t>(data + 1), 0x11223344u);
            EXPECT_EQ(swappedValue<std::int32_t>(data + 5), -2);
        }
        // What was written reads back the same in the same byte order.
        storage.seek(0, IStorage::OriginStart);
        EXPECT_EQ(stream.readU8(), 0x7F);
        EXPECT_EQ(stream.readU32(), 0x11223344u);
        EXPECT_EQ(stream.readI32(), -2);
    }
}

TEST(Stream, BytesThatDoNotArriveCountAsZero)
{
    const std::array<std::uint8_t, 3> bytes{0x11, 0x22, 0x33};
    MemoryStorage storage;
    ASSERT_TRUE(storage.openReadOnly(bytes.data(), bytes.size()));
    Stream stream(&storage);
    const std::array<std::uint8_t, 4> arrived{0x11, 0x22, 0x33, 0x00};
    // Three bytes arrive and the fourth counts as zero; the default order is 1, so the value is
    // read in host order.
    EXPECT_EQ(stream.readU32(), hostValue<std::uint32_t>(arrived.data()));
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
    // Failed stays failed: further reads give 0.
    EXPECT_EQ(stream.readU8(), 0);
    // Seeking from the start clears Failed.
    storage.seek(2, IStorage::OriginStart);
    stream.setByteOrder(0);
    // From position 2 only 0x33 arrives; with order 0 it lands in the high byte, and the missing
    // byte is zero, giving 0x3300.
    EXPECT_EQ(stream.readU16(), 0x3300);
}

TEST(Stream, WithoutStorageReadsZeroAndWritesNothing)
{
    Stream stream;
    EXPECT_EQ(stream.storage(), nullptr);
    // A new Stream has no storage and byte order 1.
    EXPECT_EQ(stream.byteOrder(), 1u);
    EXPECT_EQ(stream.readU8(), 0);
    EXPECT_EQ(stream.readU16(), 0);
    EXPECT_EQ(stream.readU32(), 0u);
    EXPECT_EQ(stream.readI32(), 0);
    EXPECT_EQ(stream.writeU8(1), 0u);
    EXPECT_EQ(stream.writeU32(1), 0u);
    EXPECT_EQ(stream.writeI32(1), 0u);
}

TEST(FileStream, CarriesItsFileStorage)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "gp-filestream-XXXXXX").string();
    // mkdtemp fills in the X characters and creates a private directory for the file.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const std::filesystem::path path = dir / "values.bin";
    {
        FileStream stream;
        EXPECT_EQ(stream.storage(), &stream.fileStorage());
        EXPECT_FALSE(stream.storage()->isOpen());
        ASSERT_TRUE(stream.open(path, IStorage::ModeWrite));
        stream.setByteOrder(0);
        EXPECT_EQ(stream.writeU32(0x01020304u), 4u);
    }
    {
        FileStream stream;
        ASSERT_TRUE(stream.open(path));
        EXPECT_EQ(stream.storage()->mode(), IStorage::ModeRead);
        // With byte order 0 the value 0x01020304 was stored with 0x01 first, as these reads show.
        EXPECT_EQ(stream.readU8(), 0x01);
        EXPECT_EQ(stream.readU8(), 0x02);
        stream.close();
        EXPECT_FALSE(stream.storage()->isOpen());
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace VQ::GP
