/*
 * Finds the processes that have a given file open by scanning /proc. For each numeric entry other
 * than this process, every link in its fd directory is checked against the target: first by
 * whether its link text ends in the path, then, for a character device, by the device number it
 * opens. Matches are named from the process's comm file. A process whose fds cannot be read is
 * passed over quietly.
 */
#include "platform/linux/ProcessesHoldingFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace VQ::VHL2 {

namespace {

namespace fs = std::filesystem;

struct tTarget {
    std::string path;
    // Set only when path stats as a character device; otherwise only the text match applies.
    std::optional<dev_t> characterDevice;
};

bool isPid(const std::string& name)
{
    // /proc also holds entries such as "self" and "meminfo"; only all-digit names are processes.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool endsWith(const std::string& text, const std::string& end)
{
    // A link "/bed/dev/bus/usb/001/005" ends in the target "/dev/bus/usb/001/005" and so matches.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool refersTo(const fs::path& fd, const tTarget& target)
{
    std::error_code error;
    const fs::path linked = fs::read_symlink(fd, error);
    if (!error && endsWith(linked.string(), target.path))
        return true;
    struct stat opened {};
    // stat follows the fd link to the opened file, so a node opened under another name still
    // matches by device number.
    return target.characterDevice && ::stat(fd.c_str(), &opened) == 0 && S_ISCHR(opened.st_mode)
        && opened.st_rdev == *target.characterDevice;
}

bool holds(const fs::path& process, const tTarget& target)
{
    std::error_code error;
    // An unreadable fd directory, or an error while iterating it, ends the loop with no match.
    for (fs::directory_iterator fd(process / "fd", error), end; !error && fd != end; fd.increment(error)) {
        if (refersTo(fd->path(), target))
            return true;
    }
    return false;
}

std::string commandOf(const fs::path& process)
{
    std::ifstream in(process / "comm");
    std::string name;
    std::getline(in, name);
    // "?" when comm is unreadable or empty, for instance when the process has just exited.
    return name.empty() ? "?" : name;
}

} // namespace

std::vector<std::string> processesHoldingFile(const std::string& path)
{
    std::vector<std::string> found;
    // An empty path would make every link text match in endsWith, so it is answered with nothing.
    if (path.empty())
        return found;
    tTarget target{path, std::nullopt};
    struct stat node {};
    if (::stat(path.c_str(), &node) == 0 && S_ISCHR(node.st_mode))
        target.characterDevice = node.st_rdev;

    const std::string self = std::to_string(::getpid());
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
        const std::string pid = entry->path().filename().string();
        // This process is skipped, since it may itself hold the node open.
        if (!isPid(pid) || pid == self)
            continue;
        if (holds(entry->path(), target))
            found.push_back(commandOf(entry->path()) + " (pid " + pid + ")");
    }
    return found;
}

} // namespace VQ::VHL2
