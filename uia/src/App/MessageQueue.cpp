/*
 * A mutex-guarded FIFO of messages plus a pending quit code. post and postQuit each wake the loop
 * after releasing the lock. takeQuit hands back the quit code only once no messages are left, so
 * messages posted before the quit are still taken first.
 */
#include "VQ/UIA/App/MessageQueue.h"

#include "VQ/UIA/App/LoopWaker.h"

#include <utility>

namespace VQ::UIA {

void MessageQueue::post(const tMessage& message)
{
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(message);
    }
    wakeLoop();
}

void MessageQueue::postQuit(int exitCode)
{
    {
        std::lock_guard lock(m_mutex);
        // A second postQuit before the first is taken replaces the earlier exit code.
        m_quit = exitCode;
    }
    wakeLoop();
}

std::optional<tMessage> MessageQueue::take()
{
    std::lock_guard lock(m_mutex);
    if (m_messages.empty())
        return std::nullopt;
    tMessage message = m_messages.front();
    m_messages.pop_front();
    return message;
}

bool MessageQueue::empty() const
{
    std::lock_guard lock(m_mutex);
    return m_messages.empty();
}

std::optional<int> MessageQueue::takeQuit()
{
    std::lock_guard lock(m_mutex);
    if (!m_messages.empty())
        return std::nullopt;
    // The code is handed back once and reset, so a second takeQuit returns nullopt.
    return std::exchange(m_quit, std::nullopt);
}

void MessageQueue::clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
    m_quit.reset();
}

MessageQueue& messageQueue()
{
    static MessageQueue queue;
    return queue;
}

} // namespace VQ::UIA
