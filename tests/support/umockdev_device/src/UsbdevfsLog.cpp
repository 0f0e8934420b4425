/*
 * Collects ended transfers and a running request cost under one mutex, so the handler can append
 * while tests read copies or clear both together.
 */
#include "VQ/UmockdevDevice/UsbdevfsLog.h"

namespace VQ::UmockdevDevice {

void UsbdevfsLog::record(const tTransfer& transfer)
{
    std::lock_guard lock(m_mutex);
    m_transfers.push_back(transfer);
}

void UsbdevfsLog::addCost(bool controlTransfer, clock::duration busy)
{
    std::lock_guard lock(m_mutex);
    ++m_cost.requests;
    if (controlTransfer)
        ++m_cost.controlTransfers;
    m_cost.busy += busy;
}

std::vector<UsbdevfsLog::tTransfer> UsbdevfsLog::transfers() const
{
    std::lock_guard lock(m_mutex);
    return m_transfers;
}

UsbdevfsLog::tCost UsbdevfsLog::cost() const
{
    std::lock_guard lock(m_mutex);
    return m_cost;
}

void UsbdevfsLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_transfers.clear();
    m_cost = {};
}

} // namespace VQ::UmockdevDevice
