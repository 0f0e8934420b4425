/*
 * Owns another IStorage and forwards reads, writes, seek and tell to it. After each call,
 * takeState copies the inner state, so this object reports what the inner storage reports. Without
 * an inner storage, it acts closed.
 */
#include "VQ/GP/ResourceStorage.h"

namespace VQ::GP {

ResourceStorage::~ResourceStorage() = default;

void ResourceStorage::reset(std::unique_ptr<IStorage> inner)
{
    m_inner = std::move(inner);
    // A null inner leaves mode 0 and state Closed.
    m_mode = m_inner ? m_inner->mode() : 0;
    takeState();
}

bool ResourceStorage::isOpen() const
{
    return m_inner && m_inner->isOpen();
}

std::uint64_t ResourceStorage::read(void* destination, std::uint64_t count)
{
    if (!m_inner)
        return 0;
    const std::uint64_t result = m_inner->read(destination, count);
    takeState();
    return result;
}

std::uint64_t ResourceStorage::write(const void* source, std::uint64_t count)
{
    if (!m_inner)
        return 0;
    const std::uint64_t result = m_inner->write(source, count);
    takeState();
    return result;
}

std::int64_t ResourceStorage::doTell()
{
    // Returning -1 without an inner storage matches the closed result of MemoryStorage::doTell.
    return m_inner ? m_inner->doTell() : -1;
}

void ResourceStorage::doSeek(std::int64_t offset, std::uint32_t origin)
{
    if (!m_inner)
        return;
    m_inner->doSeek(offset, origin);
    takeState();
}

void ResourceStorage::takeState()
{
    m_state = m_inner ? m_inner->state() : StateClosed;
}

} // namespace VQ::GP
