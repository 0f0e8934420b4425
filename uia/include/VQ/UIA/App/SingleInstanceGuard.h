#pragma once
// Refuses a second instance of a program. The first instance to ask under a
// name becomes the running one and listens; a later one hands its first
// argument over (a path as event 10003, anything else as a web address,
// event 10006), brings the running instance's window to the front and is
// told that another instance runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VQ::UIA {

// mode 0: hand over (or only activate) and return true when another instance
// runs; mode 1: as 0, but without an argument return false. Always false
// without an application.
bool guardSingleInstance(const std::string& name, int mode);
// Stops listening; the next guardSingleInstance starts afresh.
void releaseSingleInstanceGuard();

namespace HandOver {

inline constexpr std::uint32_t kActivate = 0;
inline constexpr std::uint32_t kPath = 10003;
inline constexpr std::uint32_t kUrl = 10006;
// Larger hand-overs are refused unread.
inline constexpr std::uint32_t kMaxBytes = 64 * 1024;

// A path has at least two components and no "scheme://" prefix.
bool isPath(std::string_view text);
bool matchesUrlPattern(std::string_view text);
// The tag an argument travels under.
std::uint32_t tagFor(std::string_view argument);

// The running instance's side, on the user-interface thread: sends 10003
// (as UTF-16) or 10006 to the application when the text fits its tag; true
// when the application handled it. Brings the main window to the front.
bool deliver(std::uint32_t tag, std::string_view text);

// UTF-8 to UTF-16; none for malformed input.
std::optional<std::u16string> toUtf16(std::string_view utf8);

} // namespace HandOver

} // namespace VQ::UIA
