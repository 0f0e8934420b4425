/*
 * Drives MQ4DUOUpdaterUpgradeLogic by polling. One helper retries findDevice a second apart. The
 * other starts the update thread and spins on isUpdateRunning until it ends or a steady-clock
 * deadline passes, then returns the slot's value.
 */
#include "UpgradeLogicSteps.h"

#include <thread>

namespace VQ::UsbKernelTesting {

bool searchEverySecond(MQ4DUO::MQ4DUOUpdaterUpgradeLogic& logic, int searches)
{
    for (int i = 0; i < searches; ++i) {
        // There is no pause before the first try, so 3 searches sleep 2 s in all at most, and 0
        // searches returns false at once.
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        if (logic.findDevice())
            return true;
    }
    return false;
}

std::optional<std::int32_t> runUpdateThread(MQ4DUO::MQ4DUOUpdaterUpgradeLogic& logic, std::chrono::seconds limit)
{
    MQ4DUO::tUpdateResultSlot result{MQ4DUO::updateRunning};
    if (!logic.startUpdate(result))
        return result.load();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Each ask waits up to half a second for the thread.
    while (logic.isUpdateRunning()) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
    }
    return result.load();
}

} // namespace VQ::UsbKernelTesting
