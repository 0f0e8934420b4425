/*
 * Wraps the wizard's device operations so that a failure is followed by a warning box. The box
 * explains the problem reported by lastProblem and how to fix it. All callables made by watch
 * share one tState through a shared pointer. That state remembers the last problem told, so the
 * same failure is not repeated. The box is handed to the poster rather than shown during the
 * operation.
 */
#include "VQ/MQ4DUO/Shell/DeviceProblemNotice.h"

#include "VQ/MQ4DUO/DeviceProblemAdvice.h"

#include "VQ/GP/MessageBox.h"

#include <cctype>
#include <optional>
#include <utility>

namespace VQ::MQ4DUO {

namespace {

// "device busy" becomes "Device busy."; an empty text becomes ".".
std::string sentence(std::string text)
{
    if (!text.empty())
        text.front() = char(std::toupper(static_cast<unsigned char>(text.front())));
    return text + ".";
}

// Two reports are the same problem when nothing the user could change differs.
std::string problemKey(const tDeviceProblem& problem)
{
    const VHL2::tUsbAccessProblem& access = problem.access;
    return std::to_string(int(problem.kind)) + '|' + std::to_string(access.code) + '|'
        + std::to_string(access.productId) + '|' + access.location + '|' + access.node + '|'
        + std::to_string(problem.transferSize);
}

} // namespace

struct DeviceProblemNotice::tState {
    std::function<tDeviceProblem()> lastProblem;
    tPoster post;
    std::string caption;
    // Key of the problem last shown; empty until one is told and again after a successful search.
    std::optional<std::string> toldKey;

    void noteOutcome(bool succeeded, eOperation kind)
    {
        if (succeeded) {
            // Only a successful search clears the memory; a successful switch to update mode keeps
            // it.
            if (kind == eOperation::search)
                toldKey.reset();
            return;
        }
        const tDeviceProblem problem = lastProblem();
        // A failure without a known problem shows nothing and keeps toldKey.
        if (problem.kind == eDeviceProblem::none)
            return;
        std::string key = problemKey(problem);
        // The same key as last time means the user already saw this box.
        if (toldKey == key)
            return;
        toldKey = std::move(key);
        // Later, not inside the operation: the wizard shows its own state
        // first, and the first search runs before the window exists.
        post([text = messageFor(problem, kind), caption = caption] {
            GP::messageBox(text, GP::eMessageBoxButtons::OK, GP::eMessageBoxAnswer::OK, GP::eMessageBoxIcon::Warning,
                           caption);
        });
    }
};

DeviceProblemNotice::DeviceProblemNotice(std::function<tDeviceProblem()> lastProblem, tPoster post,
                                         std::string caption)
    : m_state(std::make_shared<tState>(tState{std::move(lastProblem), std::move(post), std::move(caption), {}}))
{
}

std::function<bool()> DeviceProblemNotice::watch(std::function<bool()> operation, eOperation kind) const
{
    // Capturing the shared pointer keeps the state alive after the notice itself is gone.
    return [state = m_state, operation = std::move(operation), kind] {
        const bool succeeded = operation();
        state->noteOutcome(succeeded, kind);
        return succeeded;
    };
}

// With a fix given, the text reads like "Device busy.\n\nFix: close the other program.". The
// RESCAN or RETRY hint is added only when the advice says the device waits in DFU mode.
std::string DeviceProblemNotice::messageFor(const tDeviceProblem& problem, eOperation kind)
{
    const tProblemAdvice advice = adviseOn(problem);
    std::string text = sentence(advice.what);
    if (!advice.fix.empty())
        text += "\n\nFix: " + advice.fix + ".";
    if (advice.waitsInDfuMode)
        text += std::string("\n\nThe device waits in update mode (DFU mode). After the fix, press ")
            + (kind == eOperation::search ? "RESCAN" : "RETRY")
            + ", or start the updater again, and the update continues from there.";
    return text;
}

} // namespace VQ::MQ4DUO
