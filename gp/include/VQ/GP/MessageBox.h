#pragma once
// Modal message boxes. The box itself is drawn by a replaceable backend (the
// application framework installs one); messageBox resolves the buttons, the
// default button, the caption and the answer.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::GP {

enum class eMessageBoxAnswer : int { OK = 0, Cancel = 1, Yes = 2, No = 3, Abort = 4, Retry = 5, Ignore = 6 };
enum class eMessageBoxIcon : int { None = 0, Error = 1, Warning = 2, Question = 3, Information = 4 };
enum class eMessageBoxButtons : int {
    OK = 0,
    OKCancel = 1,
    YesNo = 2,
    YesNoCancel = 3,
    RetryCancel = 4,
    AbortRetryIgnore = 5,
};

struct MessageBoxButtons {
    std::vector<eMessageBoxAnswer> buttons; // left to right
    std::size_t defaultButton = 0;          // index into buttons

    friend bool operator==(const MessageBoxButtons&, const MessageBoxButtons&) = default;
};

// The buttons of a set and which of them the default answer selects.
// Unknown sets show OK alone.
MessageBoxButtons messageBoxButtons(eMessageBoxButtons set, eMessageBoxAnswer defaultAnswer);

// The answer given when a box is closed without a choice or cannot be shown:
// the set's refusal (Cancel, No, Abort), never one that goes ahead.
eMessageBoxAnswer messageBoxRefusal(eMessageBoxButtons set);

struct MessageBoxRequest {
    std::string text;    // UTF-8
    std::string caption; // UTF-8
    eMessageBoxIcon icon = eMessageBoxIcon::None;
    MessageBoxButtons buttons;
};

class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    // Shows the box modally and returns the chosen button's answer; nothing
    // when it was closed without a choice or could not be shown.
    virtual std::optional<eMessageBoxAnswer> show(const MessageBoxRequest& request) = 0;
};

// Installs a backend and returns the previous one; null restores the built-in
// fallback, which writes the box to standard error and takes the default button.
std::shared_ptr<MessageBoxBackend> setMessageBoxBackend(std::shared_ptr<MessageBoxBackend> backend);

// The caption is the given one or, without one, the application name.
eMessageBoxAnswer messageBox(std::string_view text,
                             eMessageBoxButtons buttons = eMessageBoxButtons::OK,
                             eMessageBoxAnswer defaultAnswer = eMessageBoxAnswer::OK,
                             eMessageBoxIcon icon = eMessageBoxIcon::None,
                             std::optional<std::string_view> caption = std::nullopt);

std::string_view messageBoxAnswerText(eMessageBoxAnswer answer);

} // namespace VQ::GP
