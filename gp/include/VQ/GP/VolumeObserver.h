#pragma once
#include <string>

namespace VQ::GP {

// Told after the volume list has changed. Observers must remove themselves
// before they are destroyed.
class VolumeObserver {
public:
    virtual ~VolumeObserver() = default;
    // volume: "C:" for a drive letter, otherwise a mount point or device node.
    virtual void onVolumeChange(bool removed, const std::string& volume) = 0;
};

} // namespace VQ::GP
