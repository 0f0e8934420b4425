/*
 * Reads text from a descriptor on its own thread and hands each newline-ended line to the callback
 * on that thread. The thread waits in poll on both the descriptor and an eventfd, and the
 * destructor writes the eventfd to wake it, then joins it and closes the eventfd. A final piece of
 * text with no newline is never handed on.
 */
#include "CommandReader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace VQ::MQ4DUO::Demo {

CommandReader::CommandReader(int fd, std::function<void(const std::string&)> onLine)
    : m_onLine(std::move(onLine)), m_stopFd(::eventfd(0, EFD_CLOEXEC))
{
    // If the eventfd cannot be made, no thread starts and the destructor does nothing.
    if (m_stopFd >= 0)
        m_thread = std::thread([this, fd] { run(fd); });
}

CommandReader::~CommandReader()
{
    if (m_stopFd < 0)
        return;
    const std::uint64_t one = 1;
    // Adding 1 makes the eventfd readable, which wakes the poll even while no input arrives.
    [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_stopFd);
}

void CommandReader::run(int fd)
{
    std::string pending;
    std::array<char, 512> buffer{};
    for (;;) {
        std::array<pollfd, 2> waits{{{fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}}};
        // A signal only restarts the wait, while any other poll error ends the thread.
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The stop is checked before reading, so it wins even while input is waiting.
        if (waits[1].revents)
            return;
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        // Zero means end of input; both that and a read error end the thread.
        if (got <= 0)
            return;
        pending.append(buffer.data(), static_cast<std::size_t>(got));
        // For pending "ab\ncd", "ab" is handed on and "cd" waits for more input.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            m_onLine(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}

} // namespace VQ::MQ4DUO::Demo
