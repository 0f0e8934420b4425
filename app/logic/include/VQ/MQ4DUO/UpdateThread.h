#pragma once
// The handle of the one update thread: starting it, timed waits for its end on
// the monotonic clock, and interruption at its interruption points. The thread
// library's headers stay out of this one: only a caller that brings its own
// launcher (a test) needs them.
#include <chrono>
#include <functional>
#include <memory>

namespace boost {
class thread;
}

namespace VQ::MQ4DUO {

class UpdateThread {
public:
    // Makes the thread that runs body, or throws what the thread library
    // throws when it cannot. Empty: a plain boost thread.
    using tLauncher = std::function<std::unique_ptr<boost::thread>(std::function<void()> body)>;

    explicit UpdateThread(tLauncher launcher = {});
    // Asks a running thread to stop at its next interruption point and waits
    // for it: whatever it uses must outlive it.
    ~UpdateThread();
    UpdateThread(const UpdateThread&) = delete;
    UpdateThread& operator=(const UpdateThread&) = delete;

    // False when a thread is still held or the new one could not be made.
    bool start(std::function<void()> body);

    bool holdsThread() const { return m_thread != nullptr; }

    // Waits up to limit for the held thread to end. True, with the handle
    // released, when it has ended or none is held.
    bool waitForEnd(std::chrono::nanoseconds limit);

    // Takes effect at the thread's next interruption point; nothing when no
    // thread is held.
    void requestInterruption();

    // Asks a held thread to stop at its next interruption point and waits
    // for its end, however long it takes; the handle is released.
    void interruptAndJoin();

private:
    tLauncher m_launcher;
    std::unique_ptr<boost::thread> m_thread;
};

} // namespace VQ::MQ4DUO
