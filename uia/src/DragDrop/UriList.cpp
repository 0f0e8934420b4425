#include "VQ/UIA/DragDrop/UriList.h"

#include "src/DragDrop/Utf16.h"

#include <cctype>
#include <optional>

namespace VQ::UIA::UriList {
namespace {

bool unreserved(unsigned char c)
{
    // Bytes kept as they are, with '/' included so path separators survive; every other byte
    // becomes %XX.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // An escape needs two hex digits after '%', so "%4" at the end or "%zz" rejects the
            // whole URI.
            const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // A NUL, written directly or escaped as %00, rejects the URI.
        if (c == '\0')
            return std::nullopt;
        out.push_back(c);
    }
    return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The path of a file URI on this host; none for anything else.
std::optional<std::string> localPath(std::string_view uri, std::string_view localHost)
{
    if (!startsWithNoCase(uri, "file:"))
        return std::nullopt;
    uri.remove_prefix(5);
    if (uri.starts_with("//")) {
        uri.remove_prefix(2);
        const std::size_t slash = uri.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = uri.substr(0, slash);
        if (!host.empty() && host != "localhost" && host != localHost)
            return std::nullopt;
        uri.remove_prefix(slash);
    }
    if (!uri.starts_with('/'))
        return std::nullopt;
    auto path = percentDecode(uri);
    // The decoded bytes must be strict UTF-8 so the path converts to UTF-16 exactly.
    if (!path || !DETAIL::strictUtf16FromUtf8(*path))
        return std::nullopt;
    return path;
}

} // namespace

std::string fromPaths(const std::vector<std::string>& paths)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const std::string& path : paths) {
        text += "file://";
        for (unsigned char c : path) {
            if (unreserved(c)) {
                text.push_back(static_cast<char>(c));
            } else {
                text.push_back('%');
                // A space (0x20) becomes %20: upper nibble 2, lower nibble 0.
                text.push_back(kHex[c >> 4]);
                text.push_back(kHex[c & 15]);
            }
        }
        text += "\r\n";
    }
    return text;
}

tParsed toPaths(std::string_view text, std::string_view localHost)
{
    tParsed parsed;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line needs no line feed.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (auto path = localPath(line, localHost))
            parsed.paths.push_back(std::move(*path));
        else
            ++parsed.dropped;
    }
    return parsed;
}

} // namespace VQ::UIA::UriList
