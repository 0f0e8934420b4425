/*
 * Implements storage backed by a C stdio stream. open maps the storage mode and the path's status
 * to an fopen mode, optionally takes an exclusive lock through FileLock, and records the size on
 * disk. read and write keep a Good, End or Failed state, and switchTo inserts the seek stdio needs
 * when the transfer direction changes. close flushes and unlocks a locked file, then resets every
 * member.
 */
#include "VQ/GP/FileStorage.h"

#include "platform/FileLock.h"

#include <boost/filesystem/operations.hpp>

#include <limits>
#include <new>

namespace VQ::GP {

namespace fs = boost::filesystem;

namespace {

// ftello and fseeko take off_t, so a 32-bit off_t would cut positions above 2 GiB.
static_assert(sizeof(off_t) == sizeof(std::int64_t), "files need 64-bit positions");

// A status the file system could not give, other than "missing", refuses the open.
bool pathStatus(const std::filesystem::path& path, bool& exists, bool& isDirectory)
{
    boost::system::error_code error;
    const fs::file_status status = fs::status(fs::path(path.native()), error);
    exists = status.type() != fs::file_not_found;
    isDirectory = status.type() == fs::directory_file;
    // A missing path passes whatever error came with it, so the write modes can create it. Any
    // other status error refuses the open.
    return !exists || (!error && status.type() != fs::status_error);
}

std::uint64_t sizeOnDisk(const std::filesystem::path& path)
{
    boost::system::error_code error;
    const auto size = fs::file_size(fs::path(path.native()), error);
    // A size that cannot be read is recorded as 0.
    return error ? 0 : size;
}

const char* cModeFor(std::uint32_t mode, bool exists, bool isDirectory)
{
    switch (mode) {
    case IStorage::ModeRead:
        // A missing path still gets "rb", and the fopen then fails.
        return isDirectory ? nullptr : "rb";
    case IStorage::ModeWrite:
        return "wb";
    case IStorage::ModeReadWrite:
        // An existing file keeps its contents with r+b, and a new one is created with w+b.
        return exists ? "r+b" : "w+b";
    default:
        return nullptr;
    }
}

} // namespace

FileStorage::~FileStorage()
{
    close();
}

bool FileStorage::open(const std::filesystem::path& path, std::uint32_t mode, std::uint32_t lockKind)
{
    // Any earlier file is closed first, so the early returns below leave the Closed state that
    // close sets.
    close();
    if (lockKind > LockExclusiveWait)
        return false;
    try {
        bool exists = false;
        bool isDirectory = false;
        if (!pathStatus(path, exists, isDirectory))
            return false;
        const char* cMode = cModeFor(mode, exists, isDirectory);
        if (!cMode)
            return false;

        // LockNone uses plain fopen. Every other accepted kind takes the exclusive lock and waits
        // only for LockExclusiveWait.
        std::FILE* file = lockKind == LockNone
            ? std::fopen(path.c_str(), cMode)
            : FileLock::openExclusive(path, cMode, lockKind == LockExclusiveWait);
        if (!file) {
            // Unlike the early returns above, a failed fopen or lock leaves the state Failed.
            m_state = StateFailed;
            return false;
        }
        m_file.reset(file);
        m_path = path;
        m_fileSize = sizeOnDisk(path);
    } catch (const std::bad_alloc&) {
        // The stream may already be held when allocation fails, so it is released here.
        close();
        m_state = StateFailed;
        return false;
    }
    m_mode = mode;
    m_state = StateGood;
    m_locked = lockKind != LockNone;
    return true;
}

void FileStorage::close()
{
    // Buffered data is flushed while the lock is still held, before m_file is reset.
    if (m_file && m_locked) {
        std::fflush(m_file.get());
        FileLock::unlock(m_file.get());
    }
    m_file.reset();
    m_path.clear();
    m_mode = 0;
    m_state = StateClosed;
    m_fileSize = 0;
    m_locked = false;
    m_lastDirection = eDirection::None;
}

std::uint64_t FileStorage::read(void* destination, std::uint64_t count)
{
    // A zero count or a storage that cannot transfer returns 0 and leaves the state as it is.
    if (!canTransfer() || !m_file || count == 0)
        return 0;
    if (!(m_mode & ModeRead) || !destination || !switchTo(eDirection::Reading)) {
        m_state = StateFailed;
        return 0;
    }
    // count is clamped to size_t. Where size_t is 32-bit, a larger count reads at most SIZE_MAX
    // bytes and then ends Failed, because got differs from count.
    std::size_t wanted = std::numeric_limits<std::size_t>::max();
    if (count < wanted)
        wanted = static_cast<std::size_t>(count);
    const std::size_t got = std::fread(destination, 1, wanted, m_file.get());
    // A short read, including one cut off by end of file, is Failed and returns the bytes actually
    // read. clearerr resets the stream's flags for later calls.
    if (got != count) {
        std::clearerr(m_file.get());
        m_state = StateFailed;
        return got;
    }
    // After a full read, atEnd peeks one byte, so a read that ends exactly at the last byte
    // already reports End.
    m_state = atEnd() ? StateEnd : StateGood;
    return got;
}

std::uint64_t FileStorage::write(const void* source, std::uint64_t count)
{
    if (!canTransfer() || !m_file)
        return 0;
    // A zero-byte write sets Good without touching the stream.
    if (count == 0) {
        m_state = StateGood;
        return 0;
    }
    if (!(m_mode & ModeWrite) || !source || count > std::numeric_limits<std::size_t>::max()
        || !switchTo(eDirection::Writing)) {
        m_state = StateFailed;
        return 0;
    }
    const std::size_t written = std::fwrite(source, 1, static_cast<std::size_t>(count), m_file.get());
    // Unlike read, a short write returns 0 rather than the partial count.
    if (written != count) {
        std::clearerr(m_file.get());
        m_state = StateFailed;
        return 0;
    }
    m_state = StateGood;
    return count;
}

std::int64_t FileStorage::doTell()
{
    if (!m_file)
        return -1;
    // ftello returns -1 on failure, which also marks the storage Failed.
    const std::int64_t position = ::ftello(m_file.get());
    if (position < 0)
        m_state = StateFailed;
    return position;
}

void FileStorage::doSeek(std::int64_t offset, std::uint32_t origin)
{
    // Relative seeks are ignored while Failed. Start- and end-relative seeks go ahead and, on
    // success, return the state to Good.
    if (!m_file || (origin == OriginCurrent && m_state == StateFailed))
        return;
    int whence = SEEK_SET;
    switch (origin) {
    case OriginStart:
        break;
    case OriginCurrent:
        whence = SEEK_CUR;
        break;
    case OriginEnd:
        whence = SEEK_END;
        break;
    default:
        return;
    }
    if (::fseeko(m_file.get(), offset, whence) != 0) {
        m_state = StateFailed;
        return;
    }
    // A successful seek meets stdio's rule between directions, so the next transfer needs no extra
    // seek.
    m_lastDirection = eDirection::None;
    if (m_state == StateFailed)
        m_state = StateGood;
}

// The C library needs a seek between reading and writing the same stream.
bool FileStorage::switchTo(eDirection direction)
{
    // For example, after a read, a write finds the direction Reading and first seeks by 0 from the
    // current position.
    if (m_lastDirection != eDirection::None && m_lastDirection != direction
        && ::fseeko(m_file.get(), 0, SEEK_CUR) != 0)
        return false;
    m_lastDirection = direction;
    return true;
}

bool FileStorage::atEnd() const
{
    std::FILE* file = m_file.get();
    // Peeks one byte and pushes it back. A read error also returns EOF and so counts as the end,
    // and clearerr keeps the stream usable.
    const int next = std::getc(file);
    if (next == EOF) {
        std::clearerr(file);
        return true;
    }
    std::ungetc(next, file);
    return false;
}

} // namespace VQ::GP
