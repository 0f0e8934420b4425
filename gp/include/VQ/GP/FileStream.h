#pragma once
// Streams over files.
#include "VQ/GP/FileStorage.h"
#include "VQ/GP/Stream.h"

#include <filesystem>

namespace VQ::GP {

class FileStreamBase : public Stream {
protected:
    explicit FileStreamBase(IStorage* storage) : Stream(storage) {}
};

// Carries its own file storage; the storage lives and dies with the stream.
class FileStream : public FileStreamBase {
public:
    FileStream() : FileStreamBase(&m_fileStorage) {}

    bool open(const std::filesystem::path& path, std::uint32_t mode = IStorage::ModeRead,
              std::uint32_t lockKind = FileStorage::LockNone)
    {
        return m_fileStorage.open(path, mode, lockKind);
    }
    void close() { m_fileStorage.close(); }

    FileStorage& fileStorage() { return m_fileStorage; }

private:
    FileStorage m_fileStorage;
};

} // namespace VQ::GP
