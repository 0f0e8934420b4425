/*
 * Searches udev rule folders, in the order given, for the first .rules file that names a given USB
 * vendor id in a line that is not a comment, ignoring case. Within each folder the files are read
 * in sorted path order. A folder that cannot be opened is skipped.
 */
#include "VQ/MQ4DUO/UdevRuleSearch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace VQ::MQ4DUO {

namespace {

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

bool matchesVendor(const std::filesystem::path& file, const std::string& vendorMatch)
{
    // A file that cannot be opened makes the first getline fail, so it counts as no match.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        // Blank lines and lines whose first non-blank character is '#' are skipped.
        if (first == std::string::npos || line[first] == '#')
            continue;
        // Lowered so that mixed-case text such as ATTRS{idVendor} meets the lower-case pattern.
        const std::string lower = lowerCase(line);
        // ATTR{idVendor} and ATTRS{idVendor}, with == and nothing else between.
        if (lower.find(vendorMatch) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> udevRuleFolders()
{
    return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d",
            "/lib/udev/rules.d"};
}

std::optional<std::string> findUdevRuleForVendor(const std::vector<std::string>& folders, std::string_view vendorHex)
{
    // For vendorHex "1A2B" the pattern is {idvendor}=="1a2b". It leaves out the ATTR prefix, so
    // both spellings match.
    const std::string vendorMatch = "{idvendor}==\"" + lowerCase(vendorHex) + "\"";
    for (const std::string& folder : folders) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        // The error_code overload leaves a missing or unreadable folder with no entries instead of
        // throwing.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".rules")
                files.push_back(entry.path());
        // Sorting makes the file reported for a folder not depend on directory order.
        std::ranges::sort(files);
        for (const auto& file : files)
            if (matchesVendor(file, vendorMatch))
                return file.string();
    }
    // Also reached with an empty folder list.
    return std::nullopt;
}

} // namespace VQ::MQ4DUO
