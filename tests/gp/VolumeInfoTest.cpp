/*
 * Tests reading the mount table and turning it into the volume list, then the path by which
 * observers hear of volume arrivals and removals. parseMountInfo yields root, mount point,
 * file-system type and source for each line, and VolumeInfo::volumesFrom filters those with a
 * lookup of device kinds. The VolumeInfo singleton, started by Init_GP and ended by Exit_GP, hands
 * queued changes to its observers when notifications are dispatched.
 */
#include "VQ/GP/DeviceNotification.h"
#include "VQ/GP/DeviceNotificationHelper.h"
#include "VQ/GP/Init.h"
#include "VQ/GP/VolumeInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace VQ::GP {
namespace {

TEST(MountInfo, ParsesFieldsAroundOptionalTagsAndResolvesEscapes)
{
    // Lines follow the Linux mountinfo layout: root and mount point are the fourth and fifth
    // fields, and the type and source follow the lone "-" after any optional tags. Lines without
    // that separator, too short, or empty are skipped, and the last line needs no newline.
    const char* table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/usb\\040stick rw,nosuid shared:7 master:2 - vfat /dev/sdb1 rw\n"
        "41 22 0:40 / /proc rw - proc proc rw\n"
        "broken line\n"
        "42 22 0:41 / /x rw no-separator-here\n"
        "\n"
        "43 22 8:1 /var/lib/data /data rw - ext4 /dev/sda1 rw";
    const auto entries = parseMountInfo(table);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (MountEntry{"/", "/", "ext4", "/dev/sda1"}));
    // The octal escape \040 in the mount point becomes a space.
    EXPECT_EQ(entries[1], (MountEntry{"/", "/media/usb stick", "vfat", "/dev/sdb1"}));
    EXPECT_EQ(entries[2], (MountEntry{"/", "/proc", "proc", "proc"}));
    EXPECT_EQ(entries[3], (MountEntry{"/var/lib/data", "/data", "ext4", "/dev/sda1"}));
}

TEST(VolumeInfo, VolumesAreWholeBlockDeviceOrNetworkFileSystems)
{
    // Only root-"/" mounts of a /dev source or a network file system stay, so "/proc", "/run" and
    // the bind of "/home/x" drop out. A later mount at the same point replaces the earlier one and
    // takes the later place in the list. A device the lookup does not know counts as fixed.
    const std::vector<MountEntry> mounts = {
        {"/", "/", "ext4", "/dev/sda1"},
        {"/", "/proc", "proc", "proc"},
        {"/", "/run", "tmpfs", "tmpfs"},
        {"/", "/media/cd", "iso9660", "/dev/sr0"},
        {"/", "/media/usb", "vfat", "/dev/sdb1"},
        {"/home/x", "/srv/bind", "ext4", "/dev/sda1"},
        {"/", "/net/share", "nfs4", "server:/share"},
        {"/", "/media/usb", "exfat", "/dev/sdc1"}, // mounted over the earlier one
        {"/", "/mnt/gone", "ext4", "/dev/unknown"},
    };
    const std::map<std::string, std::uint32_t> kinds = {
        {"/dev/sda1", VolumeFixed}, {"/dev/sr0", VolumeOptical}, {"/dev/sdb1", VolumeRemovable},
        {"/dev/sdc1", VolumeRemovable}};
    const auto kindOf = [&](const std::string& device) -> std::optional<std::uint32_t> {
        const auto it = kinds.find(device);
        return it == kinds.end() ? std::nullopt : std::optional(it->second);
    };
    const auto volumes = VolumeInfo::volumesFrom(mounts, kindOf);
    EXPECT_EQ(volumes, (std::vector<Volume>{{"/", "/dev/sda1", VolumeFixed},
                                            {"/media/cd", "/dev/sr0", VolumeOptical},
                                            {"/net/share", "server:/share", VolumeRemote},
                                            {"/media/usb", "/dev/sdc1", VolumeRemovable},
                                            {"/mnt/gone", "/dev/unknown", VolumeFixed}}));
}

// Keeps each change as a (removed, volume) pair, in the order it arrives.
class RecordingObserver : public VolumeObserver {
public:
    void onVolumeChange(bool removed, const std::string& volume) override { changes.emplace_back(removed, volume); }
    std::vector<std::pair<bool, std::string>> changes;
};

TEST(VolumeInfo, NotificationsReachObserversThroughThePlatformBaseHelper)
{
    // Only a single upper-case letter gains a colon; a lower-case letter and a device path stay as
    // they are.
    EXPECT_EQ(DeviceNotificationHelper::volumeName("C"), "C:");
    EXPECT_EQ(DeviceNotificationHelper::volumeName("c"), "c");
    EXPECT_EQ(DeviceNotificationHelper::volumeName("/dev/sdb1"), "/dev/sdb1");

    ASSERT_TRUE(Init_GP("volumes"));
    RecordingObserver observer;
    VolumeInfo::instance().addObserver(&observer);
    const auto before = VolumeInfo::instance().volumes();

    // Queued changes reach observers only on dispatch, in queue order, and neither of them alters
    // the list: the arrival names no mount and the removed device is not mounted.
    queueVolumeChange(DeviceNotificationListener::Arrival, 0x4u);
    queueVolumeChange(DeviceNotificationListener::Removal, std::string("/dev/not-mounted"));
    dispatchNotifications();
    EXPECT_EQ(observer.changes, (std::vector<std::pair<bool, std::string>>{{false, "C:"}, {true, "/dev/not-mounted"}}));
    EXPECT_EQ(VolumeInfo::instance().volumes(), before);

    // The host may have no volumes. When it has some, removing the first one's device must drop it
    // from the list.
    if (!before.empty()) {
        queueVolumeChange(DeviceNotificationListener::Removal, before.front().device);
        dispatchNotifications();
        for (const auto& volume : VolumeInfo::instance().volumes())
            EXPECT_NE(volume.device, before.front().device);
    }
    VolumeInfo::instance().removeObserver(&observer);
    Exit_GP();
    // After Exit_GP the volume list is empty.
    EXPECT_TRUE(VolumeInfo::instance().volumes().empty());
}

} // namespace
} // namespace VQ::GP
