#pragma once
// The list of mounted volumes. This platform has no drive letters: a volume
// is the mount point of a file system on a block device (or of a network file
// system), and it is scanned from the mount table at start-up and on every
// volume arrival.
#include "VQ/GP/MountInfo.h"
#include "VQ/GP/VolumeObserver.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace VQ::GP {

enum eVolumeKind : std::uint32_t {
    VolumeUnknown = 0,
    VolumeFixed = 1,
    VolumeOptical = 2,
    VolumeFloppy = 4,
    VolumeRemovable = 8,
    VolumeRemote = 16,
};

struct Volume {
    std::string name;   // the mount point
    std::string device; // "/dev/sdb1", or the network source
    std::uint32_t kind = VolumeUnknown;

    friend bool operator==(const Volume&, const Volume&) = default;
};

class VolumeInfo {
public:
    // The kind of a block device by its node; nothing when the system does
    // not know the device.
    using tKindOfDevice = std::function<std::optional<std::uint32_t>(const std::string& device)>;

    static VolumeInfo& instance();

    void rescan();
    // A removal deletes the volumes on that mount point or device; an arrival
    // rescans. The observers are told either way.
    void update(bool removed, const std::string& volume);
    void clear();
    std::vector<Volume> volumes() const;

    void addObserver(VolumeObserver* observer);
    void removeObserver(VolumeObserver* observer);

    // The volumes of a mount table, in mount order; a later mount on the same
    // point hides the earlier one. Bind mounts of sub-folders are no volumes.
    static std::vector<Volume> volumesFrom(const std::vector<MountEntry>& mounts, const tKindOfDevice& kindOf);

private:
    mutable std::mutex m_mutex;
    std::vector<Volume> m_volumes;
    std::recursive_mutex m_observersMutex;
    std::vector<VolumeObserver*> m_observers;
};

} // namespace VQ::GP
