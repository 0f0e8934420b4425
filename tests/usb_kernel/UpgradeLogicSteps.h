#pragma once
// The upgrade logic driven as the wizard drives it, for the tests and the
// timing run: run the update thread to its end, and look for the device once
// a second afterwards.
#include "VQ/MQ4DUO/DeviceDetails.h"
#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace VQ::UsbKernelTesting {

// Up to searches attempts, one a second; true once the device is open.
bool searchEverySecond(MQ4DUO::MQ4DUOUpdaterUpgradeLogic& logic, int searches);

// Starts the update thread and waits for its end; the result it wrote, or
// nothing when it did not end within limit.
std::optional<std::int32_t> runUpdateThread(MQ4DUO::MQ4DUOUpdaterUpgradeLogic& logic, std::chrono::seconds limit);

} // namespace VQ::UsbKernelTesting
