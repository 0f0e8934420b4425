#pragma once
// The download as the device layer counts it, where no view of the bus is
// at hand (USB through libusb): blocks and the end of the data, each time
// as first seen.
#include "VQ/MQ4DUO/CLI/DownloadWatch.h"

namespace VQ::MQ4DUO {
class MQ4DUOUpdaterUpgradeLogic;
}

namespace VQ::MQ4DUO::CLI {

class LogicDownloadWatch : public DownloadWatch {
public:
    // The logic must outlive the watch.
    explicit LogicDownloadWatch(const MQ4DUOUpdaterUpgradeLogic& logic) : m_logic(logic) {}

    void restart() override { m_seen = {}; }
    tDownloadProgress progress() const override;

private:
    const MQ4DUOUpdaterUpgradeLogic& m_logic;
    mutable tDownloadProgress m_seen;
};

} // namespace VQ::MQ4DUO::CLI
