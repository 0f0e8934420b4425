#pragma once
// File lists as other desktop programs exchange them: text/uri-list, one
// percent-encoded file URI a line, lines ended by CR LF.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::UIA::UriList {

struct tParsed {
    std::vector<std::string> paths; // bytes exactly as the URIs name them
    std::size_t dropped = 0;        // entries that name no local file we can hold
};

std::string fromPaths(const std::vector<std::string>& paths);
// Comments and empty lines are skipped, LF alone ends a line too. An entry
// is dropped when it is not a file URI, names another host, has a bad
// escape or a NUL, or does not decode to UTF-8.
tParsed toPaths(std::string_view text, std::string_view localHost);

} // namespace VQ::UIA::UriList
