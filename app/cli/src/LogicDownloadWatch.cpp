#include "VQ/MQ4DUO/CLI/LogicDownloadWatch.h"

#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"

namespace VQ::MQ4DUO::CLI {

tDownloadProgress LogicDownloadWatch::progress() const
{
    // The data is all sent before the count is read: a download that ends in
    // between still shows its last block.
    const bool allSent = m_logic.allDataSent();
    const std::uint32_t blocks = m_logic.blocksTaken();
    const GP::Clock::time_point now = GP::clock().now();
    if (blocks > 0 && !m_seen.firstBlockAt)
        m_seen.firstBlockAt = now;
    if (allSent && !m_seen.finalBlockAt)
        m_seen.finalBlockAt = now;
    m_seen.blocksSent = blocks;
    return m_seen;
}

} // namespace VQ::MQ4DUO::CLI
