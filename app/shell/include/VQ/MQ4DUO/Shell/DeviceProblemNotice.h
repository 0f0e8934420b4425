#pragma once
// A device that is there but cannot be used (no permission, held by another
// program, an unusable transfer size) is told in a message box over the main
// window, with what to do about it. The wizard's own texts only say that no
// device was found or that the switch failed, and stay as they are.
#include "VQ/MQ4DUO/DeviceProblem.h"

#include <functional>
#include <memory>
#include <string>

namespace VQ::MQ4DUO {

class DeviceProblemNotice {
public:
    enum class eOperation { search, switchToUpdateMode };
    // Runs work later on the user-interface thread, once the window is there.
    using tPoster = std::function<void(std::function<void()>)>;

    DeviceProblemNotice(std::function<tDeviceProblem()> lastProblem, tPoster post, std::string caption);

    // The operation as it was, but a failure with a problem not told before
    // is told in a box; a device found again lets the same problem be told anew.
    std::function<bool()> watch(std::function<bool()> operation, eOperation kind) const;

    static std::string messageFor(const tDeviceProblem& problem, eOperation kind);

private:
    struct tState;
    std::shared_ptr<tState> m_state;
};

} // namespace VQ::MQ4DUO
