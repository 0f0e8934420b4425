#pragma once
// The user's folders: the home folder and the XDG user directories. A folder
// that cannot be found raises std::filesystem::filesystem_error with the text
// "Could not retrieve known folder path" ("Home folder cannot be inferred" for
// the home folder).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::GP {

enum class eKnownFolder : int {
    Profile,   // $HOME
    Desktop,
    Documents,
    Downloads,
    Music,
    Pictures,
    Videos,
    Templates,
    PublicShare,
};

// XDG user directories come from $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config); a directory the file does not name is the usual folder below
// home ("Documents", "Music", ...).
std::filesystem::path knownFolderPath(eKnownFolder folder);

// $HOME, else the home of the user's account entry.
std::filesystem::path homeFolder();

struct PathAlias {
    std::string alias; // "[Documents]": the folder's last path component in brackets
    std::filesystem::path folder;

    friend bool operator==(const PathAlias&, const PathAlias&) = default;
};

// Home, documents, music and pictures, as far as they can be found; the
// first of two folders with the same alias wins.
std::vector<PathAlias> pathAliases();

// A path that begins with an alias gets the folder's path in its place.
std::string expandPathAlias(std::string_view path);

} // namespace VQ::GP
