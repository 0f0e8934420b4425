#include "StdinLines.h"

#include <poll.h>
#include <unistd.h>

#include <array>

namespace VQ::VWL::View {

namespace {

// How often the reader looks at its stop flag while input is quiet.
constexpr int kPollMs = 100;

} // namespace

StdinLines::StdinLines(std::function<void(std::string)> onLine)
    : m_onLine(std::move(onLine)), m_thread([this] { run(); })
{
}

StdinLines::~StdinLines()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void StdinLines::run()
{
    std::string pending;
    std::array<char, 4096> buffer{};
    while (!m_stop) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, kPollMs);
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got <= 0)
            break; // end of input: the window stays until it is closed
        pending.append(buffer.data(), std::size_t(got));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            m_onLine(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}

} // namespace VQ::VWL::View
