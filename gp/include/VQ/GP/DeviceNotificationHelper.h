#pragma once
// The platform base's own listener: passes volume arrivals and removals on to
// the volume list.
#include "VQ/GP/DeviceNotificationListener.h"

#include <string>

namespace VQ::GP {

class DeviceNotificationHelper : public DeviceNotificationListener {
public:
    void onVolumeChange(eChangeKind kind, const char* volume) override;

    // The volume name the helper hands on: a drive letter gains its colon
    // ("C" -> "C:"), anything else is passed as it is.
    static std::string volumeName(const char* volume);
};

} // namespace VQ::GP
