/*
 * Reads mount and block-device facts. readMountTable returns all of /proc/self/mountinfo as one
 * string. blockDeviceKind classifies a device path as optical, removable or fixed using its sysfs
 * entry.
 */
#include "platform/MountTable.h"

#include "VQ/GP/VolumeInfo.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace VQ::GP::platform {

namespace {

std::string readFirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    // A missing file gives an empty line, so absent sysfs attributes simply fail to match.
    std::getline(in, line);
    return line;
}

} // namespace

std::optional<std::string> readMountTable()
{
    std::ifstream in("/proc/self/mountinfo");
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::uint32_t> blockDeviceKind(const std::string& device)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // /dev/mapper/x and /dev/disk/by-* are links to the kernel's node.
    const fs::path node = fs::canonical(device, error);
    if (error)
        return std::nullopt;
    // sysfs lists the node by its kernel name; for example, /dev/sda1 maps to
    // /sys/class/block/sda1, which is then resolved to its real directory.
    fs::path entry = fs::canonical(fs::path("/sys/class/block") / node.filename(), error);
    if (error)
        return std::nullopt;
    // A partition's removable and type facts belong to its disk.
    if (fs::exists(entry / "partition", error))
        entry = entry.parent_path();
    const std::string name = entry.filename().string();
    // Drives named sr* or whose device/type reads "5" count as optical. This is checked before the
    // removable flag, so an optical drive that is marked removable still reports optical.
    if (name.starts_with("sr") || readFirstLine(entry / "device/type") == "5")
        return VolumeOptical;
    if (readFirstLine(entry / "removable") == "1")
        return VolumeRemovable;
    return VolumeFixed;
}

} // namespace VQ::GP::platform
