#pragma once
// What readDeviceInfo tells about the device, in one record.
#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"

#include "VQ/VHL2/USBDeviceInfo.h"

#include <string>

namespace VQ::MQ4DUO {

struct tDeviceDetails {
    VHL2::USBDeviceInfo info;
    std::string installedRevision = "-";   // left alone without a device
    std::string newestRevision;
    bool updateNeeded = false;
};

tDeviceDetails readDeviceDetails(MQ4DUOUpdaterUpgradeLogic& logic);

} // namespace VQ::MQ4DUO
