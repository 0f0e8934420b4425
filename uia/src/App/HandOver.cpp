/*
 * Classifies text passed between instances and delivers it. tagFor tags an argument as kPath, kUrl
 * or kActivate. deliver raises the main window and sends the text as an open-path or open-url
 * event. deliver re-runs the same checks instead of trusting the tag. A path is sent as UTF-16; a
 * URL is sent as UTF-8 once toUtf16 has confirmed that it is well-formed.
 */
#include "VQ/UIA/App/SingleInstanceGuard.h"

#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowImpl.h"

#include <filesystem>

namespace VQ::UIA::HandOver {

bool isPath(std::string_view text)
{
    // Empty text, an embedded NUL or a "://" scheme separator rules out a path at once.
    if (text.empty() || text.find('\0') != std::string_view::npos || text.find("://") != std::string_view::npos)
        return false;
    // Needs at least two non-empty components. "/tmp" gives "/" and "tmp" and passes. "readme"
    // gives one component and fails. "a/" gives "a" plus an empty element, so it also fails.
    const std::filesystem::path path{std::string(text)};
    std::size_t components = 0;
    for (const auto& part : path)
        if (!part.empty())
            ++components;
    return components >= 2;
}

bool matchesUrlPattern(std::string_view text)
{
    // The pattern ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
    // takes anything up to the first '#'; after it, its '.' takes every
    // character but a line end. Checked directly: a regex engine recurses
    // once per character, and this text comes from another process.
    const auto hash = text.find('#');
    // With no '#' the text always matches. Otherwise it fails only when a CR or LF comes after the
    // first '#': "x#a\nb" is rejected, while "x\n#a" is accepted.
    return hash == std::string_view::npos || text.find_first_of("\r\n", hash) == std::string_view::npos;
}

std::uint32_t tagFor(std::string_view argument)
{
    // The path test runs first, so "dir/file" becomes kPath even though the URL check would also
    // accept it.
    if (isPath(argument))
        return kPath;
    if (matchesUrlPattern(argument))
        return kUrl;
    return kActivate;
}

// Strict UTF-8 to UTF-16 decoding. It returns nullopt on a bad lead byte, a truncated sequence, a
// bad continuation byte, an overlong form, a value above 0x10FFFF or an encoded surrogate.
std::optional<std::u16string> toUtf16(std::string_view utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            length = 4;
        } else {
            return std::nullopt;
        }
        if (i + length > utf8.size())
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // The table is indexed by sequence length and rejects overlong forms. For example, C0 80
        // decodes to 0 with length 2, which is below 0x80.
        constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        // For example, U+1F600 minus 0x10000 is 0xF600. The high unit is 0xD800 + 0x3D = 0xD83D
        // and the low unit is 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

namespace {

void bringMainWindowToFront(Application& application)
{
    StandaloneWindow* window = application.mainWindow();
    // Nothing is raised when there is no main window or it has no impl.
    if (!window || !window->impl())
        return;
    if (!window->isVisible())
        window->show(true);
    window->impl()->raise();
}

} // namespace

bool deliver(std::uint32_t tag, std::string_view text)
{
    Application* application = Application::instance();
    if (!application)
        return false;
    // The window is raised before the text check, so empty text still brings it forward and then
    // returns false.
    bringMainWindowToFront(*application);
    if (text.empty())
        return false;
    if (tag == kPath && isPath(text)) {
        auto path = toUtf16(text);
        // sendEvent gets a pointer to the local UTF-16 string, which lives only for the duration
        // of the call.
        return path && application->sendEvent(EventCode::kOpenPath, &*path);
    }
    // Here toUtf16 only validates the UTF-8; its result is thrown away.
    if (tag == kUrl && matchesUrlPattern(text) && toUtf16(text)) {
        std::string url(text);
        return application->sendEvent(EventCode::kOpenUrl, &url);
    }
    return false;
}

} // namespace VQ::UIA::HandOver
