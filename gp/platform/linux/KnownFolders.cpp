/*
 * Resolves user folders on Linux. The home folder comes from an absolute HOME, or else from the
 * account's password entry. The other folders come from the XDG user-dirs.dirs file under
 * XDG_CONFIG_HOME or ~/.config, with a fixed name below home as the fallback. Profile reads only
 * HOME and never the password entry. Every failure is thrown as a filesystem_error with
 * no_such_file_or_directory.
 */
#include "VQ/GP/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace VQ::GP {

namespace {

[[noreturn]] void fail(const char* text)
{
    throw std::filesystem::filesystem_error(text, std::make_error_code(std::errc::no_such_file_or_directory));
}

// An unset variable or a value that does not start with '/' gives nullopt, so a relative value
// counts as unset.
std::optional<std::filesystem::path> absoluteEnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || *value != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> accountHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the limit is indeterminate, and the buffer then takes 16384 bytes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A lookup error, a missing entry, or a home directory that is absent or relative all give
    // nullopt.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir
        || *found->pw_dir != '/')
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

struct tXdgFolder {
    const char* key;         // in user-dirs.dirs
    const char* defaultName; // below home
};

// Profile has no XDG key and yields null members, which knownFolderPath turns into a failure.
tXdgFolder xdgFolder(eKnownFolder folder)
{
    switch (folder) {
    case eKnownFolder::Desktop: return {"XDG_DESKTOP_DIR", "Desktop"};
    case eKnownFolder::Documents: return {"XDG_DOCUMENTS_DIR", "Documents"};
    case eKnownFolder::Downloads: return {"XDG_DOWNLOAD_DIR", "Downloads"};
    case eKnownFolder::Music: return {"XDG_MUSIC_DIR", "Music"};
    case eKnownFolder::Pictures: return {"XDG_PICTURES_DIR", "Pictures"};
    case eKnownFolder::Videos: return {"XDG_VIDEOS_DIR", "Videos"};
    case eKnownFolder::Templates: return {"XDG_TEMPLATES_DIR", "Templates"};
    case eKnownFolder::PublicShare: return {"XDG_PUBLICSHARE_DIR", "Public"};
    case eKnownFolder::Profile: break;
    }
    return {nullptr, nullptr};
}

// The value of `KEY="..."` in user-dirs.dirs: "$HOME/..." or an absolute
// path, with shell backslash escapes. Anything else is not valid there.
std::optional<std::filesystem::path> userDirsEntry(const std::filesystem::path& home, std::string_view key)
{
    const auto configHome = absoluteEnvironmentPath("XDG_CONFIG_HOME").value_or(home / ".config");
    std::ifstream file(configHome / "user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        std::string_view text = line;
        // Leading blanks are skipped. On an all-blank line, find returns npos and min clamps the
        // prefix to the whole line, which leaves it empty.
        text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
        // The key must be followed directly by =", so a line for XDG_DESKTOP_DIRX never matches
        // XDG_DESKTOP_DIR.
        if (!text.starts_with(key) || !text.substr(key.size()).starts_with("=\""))
            continue;
        text.remove_prefix(key.size() + 2);
        std::string value;
        bool closed = false;
        // A backslash takes the next character literally, so $HOME/a\"b" yields $HOME/a"b. A lone
        // backslash at the end of the line is kept as is.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size())
                value += text[++i];
            else if (text[i] == '"') {
                closed = true;
                break;
            } else
                value += text[i];
        }
        // A line with no closing quote is skipped, and the search goes on with later lines.
        if (!closed)
            continue;
        if (value == "$HOME" || value == "$HOME/")
            return home;
        // The value "$HOME/Docs" gives home/"Docs", since 6 is the length of "$HOME/".
        if (value.starts_with("$HOME/"))
            return home / value.substr(6);
        // Other values, such as relative paths or "$HOMEX", are ignored. The first line for the
        // key with a usable value wins.
        if (value.starts_with('/'))
            return std::filesystem::path(value);
    }
    return std::nullopt;
}

} // namespace

std::filesystem::path knownFolderPath(eKnownFolder folder)
{
    if (folder == eKnownFolder::Profile) {
        if (auto home = absoluteEnvironmentPath("HOME"))
            return *home;
        fail("Could not retrieve known folder path");
    }
    const tXdgFolder xdg = xdgFolder(folder);
    if (!xdg.key)
        fail("Could not retrieve known folder path");
    std::filesystem::path home;
    // homeFolder's own message is replaced by the common one.
    try {
        home = homeFolder();
    } catch (const std::filesystem::filesystem_error&) {
        fail("Could not retrieve known folder path");
    }
    // With no usable entry, Downloads resolves to home/"Downloads".
    return userDirsEntry(home, xdg.key).value_or(home / xdg.defaultName);
}

// Unlike Profile, this falls back to the account's password entry when HOME is unusable.
std::filesystem::path homeFolder()
{
    if (auto home = absoluteEnvironmentPath("HOME"))
        return *home;
    if (auto home = accountHome())
        return *home;
    fail("Home folder cannot be inferred");
}

} // namespace VQ::GP
