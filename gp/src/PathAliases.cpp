/*
 * Builds bracketed aliases such as "[Music]" for the home, Documents, Music and Pictures folders,
 * and expands a path that starts with one. The alias list is rebuilt on each call, so it follows
 * the current folder lookups.
 */
#include "VQ/GP/KnownFolders.h"

#include <fmt/format.h>

#include <algorithm>

namespace VQ::GP {

std::vector<PathAlias> pathAliases()
{
    std::vector<PathAlias> aliases;
    const auto enter = [&](auto findFolder) {
        std::filesystem::path folder;
        try {
            folder = findFolder();
        } catch (const std::filesystem::filesystem_error&) {
            return; // an alias only for folders that exist here
        }
        std::string text = folder.string();
        // Trailing slashes are trimmed so that filename() is not empty. For example,
        // "/home/user/Music/" gives "[Music]". A bare "/" is kept and yields "[]".
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        const std::string alias = fmt::format("[{}]", std::filesystem::path(text).filename().string());
        // On equal alias names, the folder entered first wins, in the order home, Documents,
        // Music, Pictures.
        if (std::none_of(aliases.begin(), aliases.end(), [&](const PathAlias& a) { return a.alias == alias; }))
            aliases.push_back({alias, std::filesystem::path(text)});
    };
    enter([] { return homeFolder(); });
    enter([] { return knownFolderPath(eKnownFolder::Documents); });
    enter([] { return knownFolderPath(eKnownFolder::Music); });
    enter([] { return knownFolderPath(eKnownFolder::Pictures); });
    return aliases;
}

std::string expandPathAlias(std::string_view path)
{
    for (const auto& alias : pathAliases()) {
        // Only a prefix match counts, and the first alias in list order is used. For example,
        // "[Music]/a.wav" becomes the Music folder followed by "/a.wav".
        if (path.starts_with(alias.alias))
            return alias.folder.string() + std::string(path.substr(alias.alias.size()));
    }
    return std::string(path);
}

} // namespace VQ::GP
