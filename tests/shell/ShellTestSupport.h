#pragma once
// What the shell's tests share: the framework on SDL's dummy driver, an
// instance name of the test's own (so that a running updater does not count
// as a second instance), and a message-box backend that records each box and
// gives scripted answers.
#include "VQ/GP/MessageBox.h"
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/MQ4DUO/Shell/MQ4DUOUpdaterAppModule.h"

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VQ::MQ4DUO::Testing {

// The stylesheet, pictures and fonts the program carries are registered once.
inline MQ4DUOUpdaterAppModule::tVariant dummyDisplayVariant()
{
    static const bool registered = (::registerEmbeddedResources(), true);
    (void)registered;
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    MQ4DUOUpdaterAppModule::tVariant variant;
    variant.instanceId = "MQ4DUOUpdaterShellTest-" + std::to_string(::getpid());
    variant.requireVisibleDisplay = false;
    return variant;
}

class RecordingMessageBoxes final : public GP::MessageBoxBackend {
public:
    std::optional<GP::eMessageBoxAnswer> show(const GP::MessageBoxRequest& request) override
    {
        shown.push_back(request);
        if (answers.empty())
            return std::nullopt;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<GP::MessageBoxRequest> shown;
    std::deque<std::optional<GP::eMessageBoxAnswer>> answers;
};

// Installs the recorder for its lifetime.
class ScopedMessageBoxes {
public:
    ScopedMessageBoxes() : m_previous(GP::setMessageBoxBackend(m_boxes)) {}
    ~ScopedMessageBoxes() { GP::setMessageBoxBackend(m_previous); }
    ScopedMessageBoxes(const ScopedMessageBoxes&) = delete;
    ScopedMessageBoxes& operator=(const ScopedMessageBoxes&) = delete;

    RecordingMessageBoxes& operator*() { return *m_boxes; }
    RecordingMessageBoxes* operator->() { return m_boxes.get(); }

private:
    std::shared_ptr<RecordingMessageBoxes> m_boxes = std::make_shared<RecordingMessageBoxes>();
    std::shared_ptr<GP::MessageBoxBackend> m_previous;
};

} // namespace VQ::MQ4DUO::Testing
