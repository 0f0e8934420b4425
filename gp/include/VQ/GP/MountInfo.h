#pragma once
// The lines of /proc/self/mountinfo that the volume list is made from.
#include <string>
#include <string_view>
#include <vector>

namespace VQ::GP {

struct MountEntry {
    std::string root;       // the mounted part of the file system ("/" for all of it)
    std::string mountPoint; // octal escapes ("\040") resolved
    std::string fsType;
    std::string source;     // "/dev/sdb1", "server:/share", ...

    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

// Malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

} // namespace VQ::GP
