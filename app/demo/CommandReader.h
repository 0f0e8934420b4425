#pragma once
// Reads lines from a descriptor on a thread of its own and hands each to a
// callable on that thread, until the end of input or until destroyed.
#include <functional>
#include <string>
#include <thread>

namespace VQ::MQ4DUO::Demo {

class CommandReader {
public:
    CommandReader(int fd, std::function<void(const std::string&)> onLine);
    // Stops the reader even while it waits for input.
    ~CommandReader();
    CommandReader(const CommandReader&) = delete;
    CommandReader& operator=(const CommandReader&) = delete;

private:
    void run(int fd);

    std::function<void(const std::string&)> m_onLine;
    int m_stopFd = -1;
    std::thread m_thread;
};

} // namespace VQ::MQ4DUO::Demo
