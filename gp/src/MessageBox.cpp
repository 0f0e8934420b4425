/*
 * Shows message boxes through a replaceable backend and normalises the answers. messageBox turns a
 * button set and a preferred answer into an ordered button list with a default index. It passes
 * that to the current backend. If the answer is missing or not among the buttons shown, it falls
 * back to the set's refusal answer. Until setMessageBoxBackend installs one, a backend that writes
 * to standard error is created lazily.
 */
#include "VQ/GP/MessageBox.h"

#include "VQ/GP/Init.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace VQ::GP {

namespace {

using A = eMessageBoxAnswer;

// Stands in until the framework installs a real box: without a user to ask,
// the default button is what pressing Enter would have chosen.
class StandardErrorMessageBox final : public MessageBoxBackend {
public:
    std::optional<eMessageBoxAnswer> show(const MessageBoxRequest& request) override
    {
        // The output looks like "[App] Save?" followed by an indented line such as "<Yes> No
        // Cancel ", with the default in angle brackets.
        std::string line = "[" + request.caption + "] " + request.text + "\n  ";
        for (std::size_t i = 0; i < request.buttons.buttons.size(); ++i) {
            const bool isDefault = i == request.buttons.defaultButton;
            line.append(isDefault ? "<" : " ")
                .append(messageBoxAnswerText(request.buttons.buttons[i]))
                .append(isDefault ? ">" : " ");
        }
        line.append("\n");
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        // An out-of-range default gives no answer, and messageBox then returns the refusal answer.
        if (request.buttons.defaultButton >= request.buttons.buttons.size())
            return std::nullopt;
        return request.buttons.buttons[request.buttons.defaultButton];
    }
};

struct BackendSlot {
    std::mutex mutex;
    std::shared_ptr<MessageBoxBackend> backend;
};

BackendSlot& slot()
{
    static BackendSlot instance;
    return instance;
}

std::shared_ptr<MessageBoxBackend> currentBackend()
{
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    // Clearing the backend with setMessageBoxBackend(nullptr) makes the next call create a fresh
    // standard-error backend.
    if (!s.backend)
        s.backend = std::make_shared<StandardErrorMessageBox>();
    return s.backend;
}

} // namespace

// A default answer outside the set picks index 0. For example, YesNo with Cancel as default makes
// Yes the default.
MessageBoxButtons messageBoxButtons(eMessageBoxButtons set, eMessageBoxAnswer defaultAnswer)
{
    switch (set) {
    case eMessageBoxButtons::OKCancel:
        return {{A::OK, A::Cancel}, defaultAnswer == A::Cancel ? 1u : 0u};
    case eMessageBoxButtons::YesNo:
        return {{A::Yes, A::No}, defaultAnswer == A::No ? 1u : 0u};
    case eMessageBoxButtons::YesNoCancel:
        return {{A::Yes, A::No, A::Cancel}, defaultAnswer == A::Cancel ? 2u : defaultAnswer == A::No ? 1u : 0u};
    case eMessageBoxButtons::RetryCancel:
        // Ignore has always chosen Cancel here; Cancel itself does too.
        return {{A::Retry, A::Cancel}, defaultAnswer == A::Ignore || defaultAnswer == A::Cancel ? 1u : 0u};
    case eMessageBoxButtons::AbortRetryIgnore:
        return {{A::Abort, A::Retry, A::Ignore}, defaultAnswer == A::Retry ? 1u : defaultAnswer == A::Ignore ? 2u : 0u};
    case eMessageBoxButtons::OK:
    default:
        return {{A::OK}, 0};
    }
}

// This is the answer used when the backend gives none or returns a button that was not shown.
eMessageBoxAnswer messageBoxRefusal(eMessageBoxButtons set)
{
    switch (set) {
    case eMessageBoxButtons::OKCancel:
    case eMessageBoxButtons::YesNoCancel:
    case eMessageBoxButtons::RetryCancel:
        return A::Cancel;
    case eMessageBoxButtons::YesNo:
        return A::No;
    case eMessageBoxButtons::AbortRetryIgnore:
        return A::Abort;
    default:
        return A::OK;
    }
}

std::shared_ptr<MessageBoxBackend> setMessageBoxBackend(std::shared_ptr<MessageBoxBackend> backend)
{
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    // The previous backend may be null if no box has been shown and none was set.
    auto previous = std::move(s.backend);
    s.backend = std::move(backend);
    return previous;
}

eMessageBoxAnswer messageBox(std::string_view text, eMessageBoxButtons buttons, eMessageBoxAnswer defaultAnswer,
                             eMessageBoxIcon icon, std::optional<std::string_view> caption)
{
    // Without a caption, the application name from Init is used.
    MessageBoxRequest request{std::string(text), caption ? std::string(*caption) : applicationName(), icon,
                              messageBoxButtons(buttons, defaultAnswer)};
    // The returned shared_ptr keeps this backend alive for the whole call, even if another thread
    // replaces it meanwhile.
    const auto answer = currentBackend()->show(request);
    const auto& shown = request.buttons.buttons;
    if (!answer || std::find(shown.begin(), shown.end(), *answer) == shown.end())
        return messageBoxRefusal(buttons);
    return *answer;
}

std::string_view messageBoxAnswerText(eMessageBoxAnswer answer)
{
    switch (answer) {
    case A::OK: return "OK";
    case A::Cancel: return "Cancel";
    case A::Yes: return "Yes";
    case A::No: return "No";
    case A::Abort: return "Abort";
    case A::Retry: return "Retry";
    case A::Ignore: return "Ignore";
    }
    // Reached only for a value outside the listed answers.
    return "OK";
}

} // namespace VQ::GP
