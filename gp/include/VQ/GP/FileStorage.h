#pragma once
// A storage over a file on disk, optionally held under an exclusive lock.
#include "VQ/GP/IStorage.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace VQ::GP {

class FileStorage : public IStorage {
public:
    enum eLock : std::uint32_t { LockNone = 0, LockExclusiveNoWait = 1, LockExclusiveWait = 2 };

    FileStorage() = default;
    ~FileStorage() override;

    // Mode 1 reads, 2 writes (truncating), 3 reads and writes (creating the
    // file when it is missing). Paths are native, UTF-8 on this platform.
    bool open(const std::filesystem::path& path, std::uint32_t mode, std::uint32_t lockKind = LockNone);
    void close();

    std::uint64_t read(void* destination, std::uint64_t count) override;
    // Returns the count when all of it was written, otherwise 0.
    std::uint64_t write(const void* source, std::uint64_t count) override;
    std::int64_t doTell() override;
    // A successful seek clears a failure; the end state stays until the next read.
    void doSeek(std::int64_t offset, std::uint32_t origin) override;

    const std::filesystem::path& path() const { return m_path; }
    // The size the file had when it was opened.
    std::uint64_t fileSize() const { return m_fileSize; }
    bool isLocked() const { return m_locked; }

private:
    enum class eDirection { None, Reading, Writing };

    struct tFileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    bool switchTo(eDirection direction);
    bool atEnd() const;

    std::filesystem::path m_path;
    std::unique_ptr<std::FILE, tFileCloser> m_file;
    std::uint64_t m_fileSize = 0;
    bool m_locked = false;
    eDirection m_lastDirection = eDirection::None;
};

} // namespace VQ::GP
