/*
 * Forwards volume notifications to the VolumeInfo singleton, turning a single capital letter such
 * as "C" into "C:". Every kind other than Arrival is passed on as a removal.
 */
#include "VQ/GP/DeviceNotificationHelper.h"

#include "VQ/GP/VolumeInfo.h"

namespace VQ::GP {

std::string DeviceNotificationHelper::volumeName(const char* volume)
{
    if (!volume)
        return {};
    std::string name(volume);
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        name += ':';
    return name;
}

void DeviceNotificationHelper::onVolumeChange(eChangeKind kind, const char* volume)
{
    VolumeInfo::instance().update(kind != Arrival, volumeName(volume));
}

} // namespace VQ::GP
