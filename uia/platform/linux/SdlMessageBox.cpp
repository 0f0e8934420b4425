/*
 * Shows the framework's message boxes through SDL_ShowMessageBox. Each answer becomes a button
 * whose id is its position, so the chosen id maps straight back to the answer. Return selects the
 * request's default button and Escape the first Cancel, No or Abort. The text is wrapped to lines
 * of about 90 characters, and the box is parented to the main window when it has a native window.
 */
#include "SdlMessageBox.h"

#include "SdlWindowImpl.h"

#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/Window/StandaloneWindow.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace VQ::UIA::DETAIL {

namespace {

using GP::eMessageBoxAnswer;
using GP::eMessageBoxIcon;

// Question gets the information icon; any other value gets no icon flag.
Uint32 iconFlags(eMessageBoxIcon icon)
{
    switch (icon) {
    case eMessageBoxIcon::Error:
        return SDL_MESSAGEBOX_ERROR;
    case eMessageBoxIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case eMessageBoxIcon::Question:
    case eMessageBoxIcon::Information:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

bool isRefusal(eMessageBoxAnswer answer)
{
    return answer == eMessageBoxAnswer::Cancel || answer == eMessageBoxAnswer::No ||
           answer == eMessageBoxAnswer::Abort;
}

// SDL's own box breaks lines only at '\n' and grows as wide as the longest
// line, past the screen's edge; long lines are broken at spaces instead.
constexpr std::size_t kLongestLine = 90;

// Replaces a space with a newline wherever a line would pass 90 characters, skipping ahead past
// newlines already within reach. For example, 100 characters with spaces at 40 and 95 are broken
// at 40, leaving 59 characters, which is short enough. A word longer than a line is broken at the
// first space or newline after it, and with none the rest stays as it is.
std::string wrapped(const std::string& text)
{
    std::string result = text;
    std::size_t lineStart = 0;
    while (result.size() - lineStart > kLongestLine) {
        const std::size_t newline = result.find('\n', lineStart);
        if (newline != std::string::npos && newline - lineStart <= kLongestLine) {
            lineStart = newline + 1;
            continue;
        }
        const std::size_t space = result.rfind(' ', lineStart + kLongestLine);
        if (space == std::string::npos || space < lineStart) {
            // One word longer than a line: broken at its end.
            const std::size_t next = result.find_first_of(" \n", lineStart + kLongestLine);
            if (next == std::string::npos)
                break;
            result[next] = '\n';
            lineStart = next + 1;
            continue;
        }
        result[space] = '\n';
        lineStart = space + 1;
    }
    return result;
}

// Null when there is no application, no main window, or no native window for it yet.
SDL_Window* parentWindow()
{
    Application* application = Application::instance();
    if (!application || !application->mainWindow() || !application->mainWindow()->impl())
        return nullptr;
    auto* impl = SdlWindowImpl::fromId(application->mainWindow()->impl()->nativeId());
    return impl ? impl->sdlWindow() : nullptr;
}

} // namespace

std::optional<GP::eMessageBoxAnswer> SdlMessageBox::show(const GP::MessageBoxRequest& request)
{
    const auto& answers = request.buttons.buttons;
    // With no buttons, nothing is shown.
    if (answers.empty())
        return std::nullopt;
    // The texts are all stored before any button takes a c_str pointer, and the vector is not
    // grown again, so those pointers stay valid during the call.
    std::vector<std::string> texts;
    for (auto answer : answers)
        texts.emplace_back(GP::messageBoxAnswerText(answer));
    std::vector<SDL_MessageBoxButtonData> buttons;
    bool escapeSet = false;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        Uint32 flags = 0;
        // A default index outside the buttons leaves Return without a button.
        if (i == request.buttons.defaultButton)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (!escapeSet && isRefusal(answers[i])) {
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            escapeSet = true;
        }
        buttons.push_back({flags, static_cast<int>(i), texts[i].c_str()});
    }
    SDL_MessageBoxData data{};
    data.flags = iconFlags(request.icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = parentWindow();
    data.title = request.caption.c_str();
    // Held in a named string so data.message points at live text during the call.
    const std::string message = wrapped(request.text);
    data.message = message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    // Drivers without boxes (dummy, offscreen) fail or answer -1: no choice.
    if (SDL_ShowMessageBox(&data, &chosen) != 0 || chosen < 0 || chosen >= static_cast<int>(answers.size()))
        return std::nullopt;
    return answers[static_cast<std::size_t>(chosen)];
}

} // namespace VQ::UIA::DETAIL
