#pragma once
// Reads standard input line by line on a thread of its own and hands each
// line to a callable (on that thread). Stops and joins when destroyed.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace VQ::VWL::View {

class StdinLines {
public:
    explicit StdinLines(std::function<void(std::string)> onLine);
    ~StdinLines();
    StdinLines(const StdinLines&) = delete;
    StdinLines& operator=(const StdinLines&) = delete;

private:
    void run();

    std::function<void(std::string)> m_onLine;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace VQ::VWL::View
