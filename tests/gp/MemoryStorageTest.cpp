/*
 * Exercises MemoryStorage, an IStorage that works either over a caller's fixed block (openBlock,
 * openReadOnly) or over an owned buffer that grows (openOwned). The tests pin down its states.
 * Closed holds before any open. Good holds while inside the data. End holds when a read or seek
 * stops exactly at the end. Failed holds when a request cannot be met in full; a relative seek
 * leaves it in place and a seek from the start clears it. Seek targets outside zero to size are
 * refused and leave the position where it was. Reads and writes that overrun are cut to what fits,
 * even when count plus position would pass 64 bits. Owned buffers grow by a step or a factor and
 * keep size apart from capacity.
 */
#include "VQ/GP/MemoryStorage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace VQ::GP {
namespace {

// Used as seek offsets whose sum with the position or the size would overflow a signed 64-bit
// value; the storage must refuse them instead of wrapping round.
constexpr std::int64_t Max64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Min64 = std::numeric_limits<std::int64_t>::min();

// Takes the length from the position after seeking to the end, rewinds, and reads everything; the
// expectation checks that the read is complete. The storage is left at the end.
std::vector<std::uint8_t> readAll(MemoryStorage& storage)
{
    storage.seek(0, IStorage::OriginEnd);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(storage.tell()));
    storage.seek(0, IStorage::OriginStart);
    EXPECT_EQ(storage.read(bytes.data(), bytes.size()), bytes.size());
    return bytes;
}

TEST(MemoryStorage, ReadsUpToTheEndThenFailsUntilASeek)
{
    std::array<std::uint8_t, 10> block{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryStorage storage;
    ASSERT_TRUE(storage.openBlock(block.data(), block.size(), IStorage::ModeRead));
    std::array<std::uint8_t, 10> out{};

    EXPECT_EQ(storage.read(out.data(), 4), 4u);
    EXPECT_EQ(storage.state(), IStorage::StateGood);
    // Ten bytes are asked for with only 6 left: the 6 are copied, but the short read marks Failed
    // rather than End.
    EXPECT_EQ(storage.read(out.data() + 4, 10), 6u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
    EXPECT_EQ(out, block);

    // Failed is sticky: nothing is read, and a relative seek does nothing.
    EXPECT_EQ(storage.read(out.data(), 1), 0u);
    storage.seek(-5, IStorage::OriginCurrent);
    EXPECT_EQ(storage.tell(), 10);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);

    // A seek from the start clears Failed.
    storage.seek(0, IStorage::OriginStart);
    EXPECT_EQ(storage.state(), IStorage::StateGood);
    EXPECT_EQ(storage.read(out.data(), 10), 10u);
    // A read that stops exactly at the end gives End, not Failed.
    EXPECT_EQ(storage.state(), IStorage::StateEnd);
}

TEST(MemoryStorage, ClosedOrMisusedStorageDoesNothing)
{
    std::array<std::uint8_t, 4> block{1, 2, 3, 4};
    std::array<std::uint8_t, 4> out{};
    MemoryStorage storage;
    EXPECT_FALSE(storage.isOpen());
    EXPECT_EQ(storage.read(out.data(), 4), 0u);
    EXPECT_EQ(storage.write(block.data(), 4), 0u);
    // A closed storage reports -1 as its position, and seeking does not open it.
    EXPECT_EQ(storage.tell(), -1);
    storage.seek(0, IStorage::OriginStart);
    EXPECT_EQ(storage.state(), IStorage::StateClosed);

    // A zero mode, the mode value 4 and a null block are each refused, and the storage stays
    // closed after all three.
    EXPECT_FALSE(storage.openBlock(block.data(), 4, 0));
    EXPECT_FALSE(storage.openBlock(block.data(), 4, 4));
    EXPECT_FALSE(storage.openBlock(nullptr, 4, IStorage::ModeRead));
    EXPECT_FALSE(storage.isOpen());

    ASSERT_TRUE(storage.openBlock(block.data(), 4, IStorage::ModeRead));
    // A null destination on an open block fails the storage instead of reading.
    EXPECT_EQ(storage.read(nullptr, 4), 0u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);

    // Read-only memory is never written.
    ASSERT_TRUE(storage.openReadOnly(block.data(), 4));
    EXPECT_EQ(storage.write(out.data(), 4), 0u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
    // The caller's bytes are unchanged after the refused write.
    EXPECT_EQ(block, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));

    // A block opened for writing only refuses reads.
    ASSERT_TRUE(storage.openBlock(block.data(), 4, IStorage::ModeWrite));
    EXPECT_EQ(storage.read(out.data(), 4), 0u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
}

// One row per doSeek call, made from position 4 of a 10-byte block. For example {-5,
// OriginCurrent} aims at 4 - 5 = -1, so the position stays 4 and the state becomes Failed, while
// {6, OriginCurrent} reaches 10, which is the size, and gives End.
struct tSeekCase {
    std::int64_t offset;
    std::uint32_t origin;
    std::int64_t position; // expected afterwards
    std::uint32_t state;
};

TEST(MemoryStorage, SeekTargetsMustLieWithinTheData)
{
    // From position 4 of 10, state good.
    const tSeekCase cases[] = {
        {0, IStorage::OriginStart, 0, IStorage::StateGood},
        {10, IStorage::OriginStart, 10, IStorage::StateEnd},
        {0, IStorage::OriginEnd, 10, IStorage::StateEnd},
        {-10, IStorage::OriginEnd, 0, IStorage::StateGood},
        {6, IStorage::OriginCurrent, 10, IStorage::StateEnd},
        {-4, IStorage::OriginCurrent, 0, IStorage::StateGood},
        {-1, IStorage::OriginStart, 4, IStorage::StateFailed},
        {11, IStorage::OriginStart, 4, IStorage::StateFailed},
        {1, IStorage::OriginEnd, 4, IStorage::StateFailed},
        {-11, IStorage::OriginEnd, 4, IStorage::StateFailed},
        {-5, IStorage::OriginCurrent, 4, IStorage::StateFailed},
        {Max64, IStorage::OriginStart, 4, IStorage::StateFailed},
        {Max64, IStorage::OriginCurrent, 4, IStorage::StateFailed},
        {Min64, IStorage::OriginCurrent, 4, IStorage::StateFailed},
        {Max64, IStorage::OriginEnd, 4, IStorage::StateFailed},
        {Min64, IStorage::OriginEnd, 4, IStorage::StateFailed},
        {0, 3, 4, IStorage::StateGood},
    };
    std::array<std::uint8_t, 10> block{};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " origin " << c.origin);
        // A fresh storage per row, so a Failed state left by one row cannot carry into the next.
        MemoryStorage storage;
        ASSERT_TRUE(storage.openBlock(block.data(), block.size(), IStorage::ModeRead));
        storage.seek(4, IStorage::OriginStart);
        storage.doSeek(c.offset, c.origin);
        EXPECT_EQ(storage.tell(), c.position);
        EXPECT_EQ(storage.state(), c.state);
    }
}

// A caller's block never grows: writes are cut at the length given to openBlock, and bytes past
// that length stay untouched.
TEST(MemoryStorage, CallersBlockTakesOnlyWhatFits)
{
    std::array<std::uint8_t, 12> block{};
    block[10] = block[11] = 0xEE; // beyond the storage
    const std::uint8_t source[] = {'A', 'B', 'C', 'D'};
    MemoryStorage storage;
    ASSERT_TRUE(storage.openBlock(block.data(), 10, IStorage::ModeReadWrite));
    storage.seek(8, IStorage::OriginStart);
    // From position 8 in 10 bytes only 2 of the 4 bytes fit; the partial write counts as Failed,
    // and size stays 10.
    EXPECT_EQ(storage.write(source, 4), 2u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
    EXPECT_EQ(block[8], 'A');
    EXPECT_EQ(block[9], 'B');
    EXPECT_EQ(block[10], 0xEE);
    EXPECT_EQ(storage.size(), 10u);

    // Sticky: nothing more is written until a seek.
    storage.seek(0, IStorage::OriginStart);
    EXPECT_EQ(storage.write(source, 2), 2u);
    EXPECT_EQ(storage.state(), IStorage::StateGood);

    // A count whose end lies beyond 64 bits is cut to what fits as well.
    storage.seek(6, IStorage::OriginStart);
    // From position 6, 6 plus the largest 64-bit count overflows; the write still takes the 10 - 6
    // = 4 bytes left and stops at the block's end.
    EXPECT_EQ(storage.write(source, std::numeric_limits<std::uint64_t>::max()), 4u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
    EXPECT_EQ(block[10], 0xEE);
}

// One row per owned buffer: its initial size, growth step and factor, the bytes appended at its
// end, and the capacity and count written that are expected. Step rows: 5 bytes plus 20 needs 25,
// and capacity ends at 32. Factor rows: 10 bytes at 1.5 needing 23 goes 10, 15, 22, 33 with
// fractions dropped, because 22 is short. Growth from 0, a factor barely above 1, and a factor
// whose product leaves 64 bits each expect exactly the bytes needed.
struct tGrowthCase {
    std::uint64_t initial;
    std::uint64_t step;
    float factor;
    std::uint64_t count;    // written at the end
    std::uint64_t capacity; // expected afterwards
    std::uint64_t written;
};

TEST(MemoryStorage, OwnedBlockGrowsByStepOrFactor)
{
    const float nan = std::nanf("");
    const tGrowthCase cases[] = {
        {0, 16, 0.0f, 5, 16, 5},
        {5, 16, 0.0f, 20, 32, 20},
        {16, 16, 0.0f, 1, 32, 1},
        {16, 16, 0.0f, 0, 16, 0},
        {4, 0, 2.0f, 1, 8, 1},
        {4, 0, 2.0f, 60, 64, 60},
        {4, 0, 2.0f, 61, 128, 61},
        {10, 0, 1.5f, 13, 33, 13},
        {0, 0, 2.0f, 5, 5, 5},
        // A factor close to 1 takes millions of rounds: counted, not looped.
        {3, 0, 1.0000001f, 10, 13, 10},
        {3, 0, 1e30f, 10, 13, 10},
        // Neither step nor a factor above 1: the block cannot grow.
        {3, 0, 1.0f, 10, 3, 0},
        {3, 0, 0.0f, 10, 3, 0},
        {3, 0, nan, 10, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "initial " << c.initial << " step " << c.step << " factor "
                                        << c.factor << " count " << c.count);
        MemoryStorage storage;
        ASSERT_TRUE(storage.openOwned(c.initial, c.step, c.factor));
        // Appends after the initial bytes, which read back as zeros in the expected contents built
        // below.
        storage.seek(0, IStorage::OriginEnd);
        const std::vector<std::uint8_t> source(c.count, 0x5A);
        EXPECT_EQ(storage.write(source.data(), c.count), c.written);
        EXPECT_EQ(storage.capacity(), c.capacity);
        // Good only when the whole count was written; the rows that cannot grow write nothing and
        // fail.
        EXPECT_EQ(storage.state(), c.written == c.count ? IStorage::StateGood : IStorage::StateFailed);

        std::vector<std::uint8_t> expected(c.initial, 0);
        expected.insert(expected.end(), c.written, 0x5A);
        EXPECT_EQ(readAll(storage), expected);
    }
}

TEST(MemoryStorage, SizeIsWhatWasWrittenNotTheAllocation)
{
    MemoryStorage storage;
    // A step of 1024 allocates far more than the 5 bytes written, so size and capacity differ.
    ASSERT_TRUE(storage.openOwned(0, 1024));
    const std::uint8_t source[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(storage.write(source, 5), 5u);
    storage.seek(0, IStorage::OriginEnd);
    EXPECT_EQ(storage.tell(), 5);
    EXPECT_EQ(storage.size(), 5u);
    EXPECT_EQ(storage.capacity(), 1024u);
    // The end used by seeks is the written size, not the capacity, so one byte past it is refused.
    storage.seek(1, IStorage::OriginEnd);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
}

// Mixes overwrites of the tail with appends across many reallocations, under both a step and a
// factor, and compares against a vector that is updated the same way.
TEST(MemoryStorage, GrowingKeepsEveryByteWritten)
{
    for (const auto& [step, factor] : {std::pair{7ull, 0.0f}, std::pair{0ull, 1.3f}}) {
        SCOPED_TRACE(testing::Message() << "step " << step << " factor " << factor);
        MemoryStorage storage;
        ASSERT_TRUE(storage.openOwned(1, step, factor));
        std::vector<std::uint8_t> model(1, 0);
        storage.seek(0, IStorage::OriginEnd);
        // Chunk sizes run 1, 4, 7, 10 and onward through chunk % 37 + 3, so writes often straddle
        // a reallocation boundary.
        for (std::size_t chunk = 1; model.size() < 5000; chunk = chunk % 37 + 3) {
            std::vector<std::uint8_t> bytes(chunk);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(model.size() * 31 + (&b - bytes.data()));
            // Overwrite part of the tail, then append past the end.
            const std::size_t back = std::min<std::size_t>(chunk / 2, model.size());
            storage.seek(-static_cast<std::int32_t>(back), IStorage::OriginEnd);
            ASSERT_EQ(storage.write(bytes.data(), bytes.size()), bytes.size());
            // Drops the overwritten tail from the model before appending, matching what the
            // storage holds.
            model.resize(model.size() - back);
            model.insert(model.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(storage.size(), model.size());
        EXPECT_EQ(readAll(storage), model);
    }
}

TEST(MemoryStorage, WriteBeyondSixtyFourBitsKeepsTheData)
{
    MemoryStorage storage;
    ASSERT_TRUE(storage.openOwned(0, 16));
    // The array holds 16 bytes, so copying 13 of them stays inside it.
    const std::uint8_t source[16] = {1, 2, 3};
    ASSERT_EQ(storage.write(source, 3), 3u);
    // The end of this write cannot be represented; only what fits the
    // current allocation is taken.
    EXPECT_EQ(storage.write(source, std::numeric_limits<std::uint64_t>::max()), 13u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
    EXPECT_EQ(storage.capacity(), 16u);
    const auto bytes = readAll(storage);
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[2], 3);
    // Byte 3 starts the second copy of the source.
    EXPECT_EQ(bytes[3], 1);
}

TEST(MemoryStorage, OverlongReadCopiesWhatIsLeft)
{
    std::array<std::uint8_t, 4> block{1, 2, 3, 4};
    std::array<std::uint8_t, 4> out{};
    MemoryStorage storage;
    ASSERT_TRUE(storage.openReadOnly(block.data(), block.size()));
    storage.seek(1, IStorage::OriginStart);
    // From position 1 the 3 bytes left are copied; the last element of out keeps its zero.
    EXPECT_EQ(storage.read(out.data(), std::numeric_limits<std::uint64_t>::max()), 3u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{2, 3, 4, 0}));
}

} // namespace
} // namespace VQ::GP
