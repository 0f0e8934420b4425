/*
 * Keeps the latest requests sent to virtual devices in a fixed ring, oldest overwritten first. It
 * also keeps running counts of control transfers and resets that do not drop when entries are
 * overwritten. Everything is under one mutex, so handles on several threads can record.
 */
#include "VQ/VirtualDevice/RequestLog.h"

#include <algorithm>

namespace VQ::VirtualDevice {

RequestLog::RequestLog(std::size_t capacity)
    : m_ring(std::max<std::size_t>(capacity, 1))
{
}

void RequestLog::record(const tEntry& entry)
{
    std::lock_guard lock(m_mutex);
    m_ring[m_next] = entry;
    if (++m_next == m_ring.size()) {
        m_next = 0;
        m_wrapped = true;
    }
    if (entry.kind == eKind::controlTransfer)
        ++m_controlTransfers;
    else
        ++m_resets;
}

std::vector<RequestLog::tEntry> RequestLog::entries() const
{
    std::lock_guard lock(m_mutex);
    std::vector<tEntry> out;
    // Entries come out oldest first: with capacity 3 after five records, m_next is 2 and the
    // result is records 3, 4, 5.
    if (m_wrapped)
        out.insert(out.end(), m_ring.begin() + static_cast<std::ptrdiff_t>(m_next), m_ring.end());
    out.insert(out.end(), m_ring.begin(), m_ring.begin() + static_cast<std::ptrdiff_t>(m_next));
    return out;
}

std::uint64_t RequestLog::controlTransferCount() const
{
    std::lock_guard lock(m_mutex);
    return m_controlTransfers;
}

std::uint64_t RequestLog::resetCount() const
{
    std::lock_guard lock(m_mutex);
    return m_resets;
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_next = 0;
    m_wrapped = false;
    m_controlTransfers = 0;
    m_resets = 0;
}

} // namespace VQ::VirtualDevice
