#pragma once
// The user-interface thread's own queue, in front of the platform's events:
// posted-work notices and commands addressed to windows, in order. The quit
// message is taken only from an otherwise empty queue.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace VQ::UIA {

enum class eMessageKind {
    PostedWork, // the application range: work waits in the internal window
    Command,    // a command id for a window
    AsyncEvent, // an event code for an asynchronous target
};

struct tMessage {
    eMessageKind kind = eMessageKind::PostedWork;
    std::uint32_t windowId = 0; // Command: the native window; AsyncEvent: the target id
    std::int32_t param = 0;     // Command: the command id; AsyncEvent: the event code

    friend bool operator==(const tMessage&, const tMessage&) = default;
};

class MessageQueue {
public:
    // Any thread; wakes the loop.
    void post(const tMessage& message);
    void postQuit(int exitCode);

    std::optional<tMessage> take();
    bool empty() const;
    // The quit message, once nothing else waits; it is taken only once.
    std::optional<int> takeQuit();
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<tMessage> m_messages;
    std::optional<int> m_quit;
};

// The user-interface thread's queue.
MessageQueue& messageQueue();

} // namespace VQ::UIA
