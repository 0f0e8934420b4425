/*
 * Parses mount table text, one entry per line, into MountEntry records of root, mount point,
 * filesystem type and source. Each line is split on spaces, the "-" separator after the optional
 * fields is located, and each chosen field is unescaped from octal.
 */
#include "VQ/GP/MountInfo.h"

namespace VQ::GP {

namespace {

// The kernel writes space, tab, newline and backslash as "\ooo".
std::string unescape(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash needs three octal digits after it; otherwise it is kept literally. For
        // example, "\040" becomes a space.
        if (field[i] == '\\' && field.size() - i >= 4) {
            const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
            if (isOctal(field[i + 1]) && isOctal(field[i + 2]) && isOctal(field[i + 3])) {
                text += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// Only the space character separates fields. Runs of spaces collapse, and tabs stay inside fields.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> result;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const auto start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos)
            break;
        const auto end = std::min(line.find(' ', start), line.size());
        result.push_back(line.substr(start, end - start));
        pos = end;
    }
    return result;
}

} // namespace

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
//  id parent dev root mountpoint options [optional fields...] - type source superoptions
std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        const auto newline = std::min(text.find('\n'), text.size());
        const auto parts = fields(text.substr(0, newline));
        // The min keeps a last line without a trailing newline from overrunning the text.
        text.remove_prefix(std::min(newline + 1, text.size()));

        // The optional fields start at index 6. In the sample line, "master:1" is at 6 and "-" at
        // 7, so the type is "ext3" and the source is "/dev/root".
        std::size_t separator = 6;
        while (separator < parts.size() && parts[separator] != "-")
            ++separator;
        // Lines with fewer than six fields, or without two fields after the separator, are skipped
        // silently.
        if (parts.size() < 6 || separator + 2 >= parts.size())
            continue;
        entries.push_back({unescape(parts[3]), unescape(parts[4]), unescape(parts[separator + 1]),
                           unescape(parts[separator + 2])});
    }
    return entries;
}

} // namespace VQ::GP
