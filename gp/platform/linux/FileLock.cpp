/*
 * Opens a file with an fopen-style mode and holds an exclusive flock lock on it. The mode text
 * becomes open(2) flags, the descriptor is locked before any truncation, and only then is it
 * wrapped in a FILE stream. unlock releases the lock through the stream's descriptor without
 * closing it.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace VQ::GP::FileLock {

namespace {

struct tOpenFlags {
    int flags;
    bool truncate;
};

// Only the four binary modes are accepted. "wb" and "w+b" leave O_TRUNC out and ask for truncation
// later, so the caller can empty the file after the lock is held.
bool openFlags(const char* cMode, tOpenFlags& result)
{
    if (std::strcmp(cMode, "rb") == 0)
        result = {O_RDONLY, false};
    else if (std::strcmp(cMode, "wb") == 0)
        result = {O_WRONLY | O_CREAT, true};
    else if (std::strcmp(cMode, "r+b") == 0)
        result = {O_RDWR, false};
    else if (std::strcmp(cMode, "w+b") == 0)
        result = {O_RDWR | O_CREAT, true};
    else
        return false;
    return true;
}

bool lock(int fd, bool wait)
{
    const int operation = LOCK_EX | (wait ? 0 : LOCK_NB);
    int result;
    // The call is retried when a signal interrupts it. With wait false, LOCK_NB makes a lock
    // already held elsewhere fail at once.
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

std::FILE* openExclusive(const std::filesystem::path& path, const char* cMode, bool wait)
{
    tOpenFlags mode;
    if (!openFlags(cMode, mode))
        return nullptr;
    const int fd = ::open(path.c_str(), mode.flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    // A failed lock or truncate closes the descriptor here, because no stream owns it yet.
    if (!lock(fd, wait) || (mode.truncate && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, cMode);
    // If fdopen fails, the descriptor still belongs to this function, so it is closed before the
    // null result is returned.
    if (!file)
        ::close(fd);
    return file;
}

void unlock(std::FILE* file)
{
    if (file)
        ::flock(::fileno(file), LOCK_UN);
}

} // namespace VQ::GP::FileLock
