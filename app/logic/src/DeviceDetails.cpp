/*
 * Gathers readDeviceInfo's four out-parameters into one tDeviceDetails, so that its defaults
 * survive when no device is open.
 */
#include "VQ/MQ4DUO/DeviceDetails.h"

namespace VQ::MQ4DUO {

tDeviceDetails readDeviceDetails(MQ4DUOUpdaterUpgradeLogic& logic)
{
    tDeviceDetails details;
    logic.readDeviceInfo(details.info, details.installedRevision, details.newestRevision, details.updateNeeded);
    return details;
}

} // namespace VQ::MQ4DUO
