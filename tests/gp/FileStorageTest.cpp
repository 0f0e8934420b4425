/*
 * Exercises FileStorage, a file behind the IStorage interface, against real files in a fresh
 * temporary directory for each test. open takes a path, a mode and a lock kind. Invalid arguments
 * are refused and leave the storage closed, while a file that cannot be opened or locked leaves it
 * failed. Reads, writes and seeks move the state between good, end and failed, and the tests trace
 * how each operation changes that state and the position. Locking is checked with two storages on
 * one file, once with the second storage on another thread.
 */
#include "VQ/GP/FileStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace VQ::GP {
namespace {

namespace fs = std::filesystem;

class FileStorageTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "gp-filestorage-XXXXXX").string();
        // mkdtemp replaces XXXXXX in place with a unique suffix and creates the directory, so
        // concurrent runs do not share files.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path file(const std::string& name, const std::string& content)
    {
        const fs::path path = m_dir / name;
        // Binary mode writes the bytes exactly as given.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string contentOf(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static std::string readString(FileStorage& storage, std::uint64_t count)
    {
        std::string text(count, '\0');
        // read returns the count it delivered. The string is cut to that count, so a short read
        // shows up as a shorter string.
        text.resize(storage.read(text.data(), count));
        return text;
    }

    fs::path m_dir;
};

// One open call with its expected outcome: the return value and the resulting state.
struct tOpenCase {
    const char* what;
    std::uint32_t mode;
    std::uint32_t lockKind;
    bool result;
    std::uint32_t state;
};

TEST_F(FileStorageTest, OpenRefusesOrFailsAsTheCaseDemands)
{
    const fs::path directory = m_dir / "sub";
    fs::create_directory(directory);
    const fs::path existing = file("existing", "abc");
    const fs::path missing = m_dir / "missing";
    const fs::path loop = m_dir / "loop";
    // A symlink that points to itself, so resolving it never reaches a file.
    fs::create_symlink(loop, loop);
    const fs::path tooLong = m_dir / std::string(300, 'n');

    const std::pair<const char*, fs::path> paths[] = {
        {"directory", directory}, {"existing", existing}, {"missing", missing},
        {"loop", loop}, {"too long", tooLong}};
    // Modes 0 and 4 and lock kind 3 are refused. A loop, or an overlong name with mode 3, is
    // refused as well. A directory is refused with mode 1 but only fails with modes 2 and 3.
    const tOpenCase cases[] = {
        // Refusals leave the storage closed.
        {"directory", 1, 0, false, IStorage::StateClosed},
        {"existing", 0, 0, false, IStorage::StateClosed},
        {"existing", 4, 0, false, IStorage::StateClosed},
        {"existing", 1, 3, false, IStorage::StateClosed},
        {"loop", 1, 0, false, IStorage::StateClosed},
        {"too long", 3, 0, false, IStorage::StateClosed},
        // Failures to open or lock leave it failed.
        {"missing", 1, 0, false, IStorage::StateFailed},
        {"missing", 1, 1, false, IStorage::StateFailed},
        {"directory", 2, 0, false, IStorage::StateFailed},
        {"directory", 3, 2, false, IStorage::StateFailed},
        {"existing", 1, 0, true, IStorage::StateGood},
        {"existing", 3, 1, true, IStorage::StateGood},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " mode " << c.mode << " lock " << c.lockKind);
        fs::path path;
        // Finds the path by the case's name.
        for (const auto& [name, p] : paths)
            if (std::string(name) == c.what)
                path = p;
        FileStorage storage;
        EXPECT_EQ(storage.open(path, c.mode, c.lockKind), c.result);
        EXPECT_EQ(storage.state(), c.state);
        // tell is -1 and a read delivers nothing unless open succeeded; after a successful open
        // the position is 0 and one byte can be read.
        EXPECT_EQ(storage.tell(), c.result ? 0 : -1);
        char byte = 0;
        EXPECT_EQ(storage.read(&byte, 1), c.result ? 1u : 0u);
    }
    // None of the attempts, including the refused and failed ones, changed the existing file.
    EXPECT_EQ(contentOf(existing), "abc");
}

TEST_F(FileStorageTest, ModeThreeCreatesAMissingFileAndModeTwoTruncates)
{
    const fs::path created = m_dir / "created";
    FileStorage storage;
    // ModeReadWrite on a missing path creates the file empty. No lock kind is given, so no lock is
    // held.
    ASSERT_TRUE(storage.open(created, IStorage::ModeReadWrite));
    EXPECT_TRUE(fs::exists(created));
    EXPECT_EQ(storage.fileSize(), 0u);
    EXPECT_EQ(storage.path(), created);
    EXPECT_FALSE(storage.isLocked());

    const fs::path existing = file("existing", "0123456789");
    // Opening again on the same storage replaces the earlier file.
    ASSERT_TRUE(storage.open(existing, IStorage::ModeRead));
    EXPECT_EQ(storage.fileSize(), 10u);
    // ModeWrite empties the existing file when it opens it.
    ASSERT_TRUE(storage.open(existing, IStorage::ModeWrite));
    EXPECT_EQ(storage.fileSize(), 0u);
    EXPECT_EQ(storage.write("ab", 2), 2u);
    storage.close();
    // After close, the two written bytes are in the file.
    EXPECT_EQ(contentOf(existing), "ab");
}

TEST_F(FileStorageTest, ReadStatesFollowTheFileEnd)
{
    FileStorage storage;
    ASSERT_TRUE(storage.open(file("f", "0123456789"), IStorage::ModeRead));
    EXPECT_EQ(readString(storage, 4), "0123");
    EXPECT_EQ(storage.state(), IStorage::StateGood);
    // Reading exactly up to the last byte sets the end state without failing.
    EXPECT_EQ(readString(storage, 6), "456789");
    EXPECT_EQ(storage.state(), IStorage::StateEnd);

    // A seek keeps the end state until the next read.
    storage.seek(0, IStorage::OriginStart);
    EXPECT_EQ(storage.state(), IStorage::StateEnd);
    EXPECT_EQ(readString(storage, 1), "0");
    EXPECT_EQ(storage.state(), IStorage::StateGood);

    // Asking for 20 bytes with 9 left gives the 9 and sets failed; later reads give nothing.
    EXPECT_EQ(readString(storage, 20), "123456789");
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
    EXPECT_EQ(readString(storage, 1), "");
    // A relative seek is ignored while failed, so the position stays 10 even though 10 - 5 = 5
    // would be valid.
    storage.seek(-5, IStorage::OriginCurrent);
    EXPECT_EQ(storage.tell(), 10);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);

    // Reading the whole file the way the resource users do.
    storage.seek(0, IStorage::OriginEnd);
    EXPECT_EQ(storage.state(), IStorage::StateGood);
    const auto size = storage.tell();
    EXPECT_EQ(size, 10);
    storage.seek(0, IStorage::OriginStart);
    EXPECT_EQ(readString(storage, size), "0123456789");

    // Writing to a read-only file fails.
    storage.seek(0, IStorage::OriginStart);
    EXPECT_EQ(storage.write("x", 1), 0u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
}

TEST_F(FileStorageTest, FailedSeeksLeaveThePositionAlone)
{
    FileStorage storage;
    ASSERT_TRUE(storage.open(file("f", "0123456789"), IStorage::ModeRead));
    // Each target is invalid. -1 from the start lies before byte 0. -11 from the end of 10 bytes
    // gives -1. -5 from position 4 gives -1. The int64 extremes cannot be added to the base
    // without overflow.
    const std::pair<std::int64_t, std::uint32_t> seeks[] = {
        {-1, IStorage::OriginStart},
        {-11, IStorage::OriginEnd},
        {-5, IStorage::OriginCurrent},
        {std::numeric_limits<std::int64_t>::min(), IStorage::OriginCurrent},
        {std::numeric_limits<std::int64_t>::max(), IStorage::OriginCurrent},
        {std::numeric_limits<std::int64_t>::min(), IStorage::OriginEnd},
        {std::numeric_limits<std::int64_t>::max(), IStorage::OriginEnd},
    };
    for (const auto& [offset, origin] : seeks) {
        SCOPED_TRACE(testing::Message() << "offset " << offset << " origin " << origin);
        storage.seek(0, IStorage::OriginStart);
        ASSERT_EQ(readString(storage, 4), "0123"); // leaves unread bytes in the C library's buffer
        // Each invalid target must set failed.
        storage.doSeek(offset, origin);
        EXPECT_EQ(storage.state(), IStorage::StateFailed);
        storage.seek(0, IStorage::OriginCurrent); // does nothing while failed
        storage.seek(4, IStorage::OriginStart);
        // Reading "45" after seeking to 4 shows that the failed seek left the position and the
        // buffered bytes in step.
        EXPECT_EQ(readString(storage, 2), "45");
    }
    // An unknown origin does nothing at all.
    storage.seek(0, IStorage::OriginStart);
    // 7 is none of the three origins, so both the position and the good state stay as they were.
    storage.seek(3, 7);
    EXPECT_EQ(storage.tell(), 0);
    EXPECT_EQ(storage.state(), IStorage::StateGood);
}

TEST_F(FileStorageTest, ReadingAndWritingTakeTurns)
{
    const fs::path path = file("f", "0123456789");
    FileStorage storage;
    ASSERT_TRUE(storage.open(path, IStorage::ModeReadWrite));
    EXPECT_EQ(readString(storage, 2), "01");
    // The write lands at position 2, right after the bytes already read, and the next read
    // continues at 4. Reading and writing therefore share one position.
    EXPECT_EQ(storage.write("XY", 2), 2u);
    EXPECT_EQ(storage.state(), IStorage::StateGood);
    EXPECT_EQ(readString(storage, 2), "45");
    storage.seek(0, IStorage::OriginEnd);
    // Seeking to the end makes the write append, growing the file to 11 bytes.
    EXPECT_EQ(storage.write("!", 1), 1u);
    storage.seek(0, IStorage::OriginStart);
    EXPECT_EQ(readString(storage, 11), "01XY456789!");
    storage.close();
    EXPECT_EQ(contentOf(path), "01XY456789!");
}

TEST_F(FileStorageTest, ShortWriteFailsAndCountsNothing)
{
    // Needs the device on which every write fails for lack of space.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    FileStorage storage;
    ASSERT_TRUE(storage.open("/dev/full", IStorage::ModeWrite));
    const std::vector<char> block(1 << 20, 'x');
    // The block is 1 MiB, and write reports 0 rather than any partial count.
    EXPECT_EQ(storage.write(block.data(), block.size()), 0u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
    // Once failed, further writes return 0.
    EXPECT_EQ(storage.write(block.data(), 1), 0u);
}

TEST_F(FileStorageTest, ExclusiveLockWithoutWaitingFailsWhileHeld)
{
    const fs::path path = file("locked", "keep me");
    FileStorage holder;
    // A successful open with LockExclusiveNoWait reports isLocked.
    ASSERT_TRUE(holder.open(path, IStorage::ModeReadWrite, FileStorage::LockExclusiveNoWait));
    EXPECT_TRUE(holder.isLocked());

    FileStorage other;
    // The second storage cannot get the lock, so open fails and leaves it failed.
    EXPECT_FALSE(other.open(path, IStorage::ModeRead, FileStorage::LockExclusiveNoWait));
    EXPECT_EQ(other.state(), IStorage::StateFailed);
    // Opening for writing must not truncate a file that someone else holds.
    EXPECT_FALSE(other.open(path, IStorage::ModeWrite, FileStorage::LockExclusiveNoWait));
    EXPECT_EQ(contentOf(path), "keep me");

    // ModeReadWrite opened at position 0 without truncating, so "K" replaces the first byte.
    EXPECT_EQ(holder.write("K", 1), 1u);
    holder.close();
    EXPECT_FALSE(holder.isLocked());
    // close releases the lock and forgets the path.
    EXPECT_TRUE(holder.path().empty());
    // Flushed before the lock is released.
    ASSERT_TRUE(other.open(path, IStorage::ModeRead, FileStorage::LockExclusiveNoWait));
    EXPECT_EQ(readString(other, 7), "Keep me");
}

TEST_F(FileStorageTest, WaitingLockWaitsForTheHolder)
{
    const fs::path path = file("locked", "first");
    // Held through a unique_ptr so that reset can destroy it at a chosen moment.
    auto holder = std::make_unique<FileStorage>();
    ASSERT_TRUE(holder->open(path, IStorage::ModeReadWrite, FileStorage::LockExclusiveNoWait));

    std::atomic<bool> opened{false};
    FileStorage waiter;
    std::thread thread([&] {
        // Truncates only once it holds the lock.
        opened = waiter.open(path, IStorage::ModeWrite, FileStorage::LockExclusiveWait);
    });
    // The sleep gives the waiter time to reach its lock; after it, the waiter must still be
    // blocked and the file untouched. This only checks timing and cannot prove the waiter would
    // block forever.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(opened);
    EXPECT_EQ(contentOf(path), "first");
    // Destroying the holder releases its lock, so the waiter can finish its open and truncate the
    // file.
    holder.reset();
    thread.join();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(waiter.isLocked());
    EXPECT_EQ(contentOf(path), "");
}

} // namespace
} // namespace VQ::GP
