/*
 * Keeps a process-wide list of mounted volumes, rebuilt from the platform mount table and trimmed
 * on removal, and notifies registered observers after each change. rescan reads and parses the
 * table, then swaps in the new list under m_mutex. update either erases one volume or rescans,
 * then calls the observers under m_observersMutex. volumesFrom keeps only mounts whose root is
 * '/'. It classes /dev/ sources through the given kind function, marks known network file systems
 * as remote, and drops all other mounts.
 */
#include "VQ/GP/VolumeInfo.h"

#include "VQ/GP/Trace.h"
#include "platform/MountTable.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace VQ::GP {

namespace {

constexpr std::string_view kTraceChannel = "+GP.VolumeInfo.rescanInternal";

bool isNetworkFileSystem(std::string_view type)
{
    constexpr std::array<std::string_view, 10> kTypes{"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs",
                                                      "afs", "ceph", "fuse.sshfs", "fuse.glusterfs"};
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

} // namespace

VolumeInfo& VolumeInfo::instance()
{
    static VolumeInfo info;
    return info;
}

std::vector<Volume> VolumeInfo::volumesFrom(const std::vector<MountEntry>& mounts, const tKindOfDevice& kindOf)
{
    std::vector<Volume> volumes;
    for (const auto& mount : mounts) {
        // Mounts whose root is not '/' expose only part of a file system and are skipped.
        if (mount.root != "/")
            continue;
        Volume volume{mount.mountPoint, mount.source, VolumeUnknown};
        if (mount.source.starts_with("/dev/")) {
            const auto kind = kindOf(mount.source);
            if (!kind)
                trace(kTraceChannel, "no block device entry for " + mount.source);
            // A device the kind lookup does not know is traced and treated as fixed.
            volume.kind = kind.value_or(VolumeFixed);
        } else if (isNetworkFileSystem(mount.fsType)) {
            volume.kind = VolumeRemote;
        } else {
            continue;
        }
        // A later mount on the same mount point replaces the earlier one. The list therefore holds
        // the last mount seen for each name, placed where that last mount came.
        std::erase_if(volumes, [&](const Volume& v) { return v.name == volume.name; });
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

void VolumeInfo::rescan()
{
    const auto table = platform::readMountTable();
    if (!table)
        trace(kTraceChannel, "cannot read the mount table");
    // An unreadable table is parsed as empty text. The new list is built before the lock is taken,
    // so readers wait only for the swap.
    auto volumes = volumesFrom(parseMountInfo(table.value_or("")), platform::blockDeviceKind);
    std::lock_guard lock(m_mutex);
    m_volumes = std::move(volumes);
}

void VolumeInfo::update(bool removed, const std::string& volume)
{
    if (removed) {
        std::lock_guard lock(m_mutex);
        // A removal matches either the mount point or the device, so callers may pass either one.
        std::erase_if(m_volumes, [&](const Volume& v) { return v.name == volume || v.device == volume; });
    } else {
        rescan();
    }
    std::lock_guard lock(m_observersMutex);
    // The index advances only if slot i still holds the observer just called. If the list shrinks
    // at or before i during a callback, the observer moved into slot i is called next and not
    // skipped.
    for (std::size_t i = 0; i < m_observers.size();) {
        VolumeObserver* observer = m_observers[i];
        observer->onVolumeChange(removed, volume);
        if (i < m_observers.size() && m_observers[i] == observer)
            ++i;
    }
}

void VolumeInfo::clear()
{
    std::lock_guard lock(m_mutex);
    m_volumes.clear();
}

std::vector<Volume> VolumeInfo::volumes() const
{
    std::lock_guard lock(m_mutex);
    return m_volumes;
}

void VolumeInfo::addObserver(VolumeObserver* observer)
{
    std::lock_guard lock(m_observersMutex);
    m_observers.push_back(observer);
}

void VolumeInfo::removeObserver(VolumeObserver* observer)
{
    std::lock_guard lock(m_observersMutex);
    const auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end())
        m_observers.erase(it);
}

} // namespace VQ::GP
