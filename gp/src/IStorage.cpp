/*
 * Non-virtual front of the storage interface: tell and seek forward to the doTell and doSeek
 * hooks.
 */
#include "VQ/GP/IStorage.h"

namespace VQ::GP {

bool IStorage::isOpen() const
{
    return m_state != StateClosed;
}

std::int64_t IStorage::tell()
{
    return doTell();
}

void IStorage::seek(std::int32_t offset, std::uint32_t origin)
{
    doSeek(offset, origin);
}

} // namespace VQ::GP
