#pragma once
// Everything the generic updater classes (the application shell and the
// wizard) learn about this product: names, About texts, the single-instance
// name, and the upgrade logic's operations bound as callables so that the
// window never needs the logic's type. The module builds it once and keeps
// it, and the logic behind the callables, alive longer than the application.
#include "VQ/MQ4DUO/DeviceProblem.h"
#include "VQ/MQ4DUO/UpdateResult.h"
#include "VQ/VHL2/USBDeviceInfo.h"

#include <array>
#include <functional>
#include <string>

namespace VQ::MQ4DUO {

struct FirmwareUpdaterDescription {
    std::string deviceName;
    std::string productCode;
    std::string displayName;
    std::string title;
    // Shown in a 48 px field of the About panel: keep it short.
    std::string copyright;
    std::string version;
    std::array<std::string, 5> contributorLines;
    std::string windowTitle;
    std::string instanceId;

    std::function<bool()> findDevice;
    std::function<bool()> enterUpdateMode;
    std::function<bool()> reenterUpdateMode;
    std::function<bool(tUpdateResultSlot& result)> startUpdate;
    std::function<void(VHL2::USBDeviceInfo& info, std::string& installedRevision, std::string& newestRevision,
                       bool& updateNeeded)>
        readDeviceInfo;
    std::function<bool()> isUpdateRunning;
    std::function<void()> stopUpdateThread;
    // Why the last failed search or switch to DFU mode could not use a device
    // that is there; the shell tells the user what to do about it.
    std::function<tDeviceProblem()> lastProblem;
};

} // namespace VQ::MQ4DUO
