#pragma once
// Exclusive whole-file locks for FileStorage.
#include <cstdio>
#include <filesystem>

namespace VQ::GP::FileLock {

// Opens `path` as std::fopen would with `cMode` ("rb", "wb", "r+b", "w+b"),
// but takes the lock before anything is truncated, so that a file held by
// someone else is left intact. Without `wait` a file locked elsewhere fails
// at once. Returns null when the file cannot be opened or locked.
std::FILE* openExclusive(const std::filesystem::path& path, const char* cMode, bool wait);

void unlock(std::FILE* file);

} // namespace VQ::GP::FileLock
