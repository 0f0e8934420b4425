/*
 * Runs a program to its end with its standard output and standard error on one pipe. It reads that
 * pipe until every writer has closed it or the time limit passes, then reports how the child
 * ended. Pipe owns both ends, opened close-on-exec, and closes whichever end is still open when it
 * goes out of scope.
 */
#include "VQ/TestSupport/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

extern char** environ;

namespace VQ::TestSupport {

namespace {

class Pipe {
public:
    // O_CLOEXEC keeps these descriptors out of the child. The dup2 actions give the child copies
    // on stdout and stderr that survive exec.
    Pipe() { m_ok = pipe2(m_fds.data(), O_CLOEXEC) == 0; }
    ~Pipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool ok() const { return m_ok; }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeEnd(int end)
    {
        if (m_ok && m_fds[std::size_t(end)] >= 0) {
            close(m_fds[std::size_t(end)]);
            // Setting the end to -1 turns a second close into a no-op.
            m_fds[std::size_t(end)] = -1;
        }
    }

private:
    std::array<int, 2> m_fds{-1, -1};
    bool m_ok = false;
};

} // namespace

tChildResult runChild(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                      const tOnOutput& onOutput)
{
    tChildResult result;
    Pipe output;
    // Returns with started false when the pipe failed or there is no program to run.
    if (!output.ok() || argv.empty())
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output.writeEnd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.writeEnd(), STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for args[0] and passes this process's environ on to the child.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or read would never see end of file.
    output.closeEnd(1);
    if (spawned != 0)
        return result;
    result.started = true;

    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool open = true;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Once no time is left, the child is killed and the loop ends. exitCode and endSignal then
        // keep their defaults.
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fd{output.readEnd(), POLLIN, 0};
        // A timeout, an error or an interrupted poll loops back to the deadline check.
        if (poll(&fd, 1, int(left.count())) <= 0)
            continue;
        std::array<char, 4096> buffer;
        const ssize_t n = read(output.readEnd(), buffer.data(), buffer.size());
        if (n > 0) {
            result.output.append(buffer.data(), std::size_t(n));
            if (onOutput)
                onOutput(pid, result.output);
        } else
            open = false; // the child and everything it started closed the pipe
    }
    int status = 0;
    // Reaps the child, also after it has been killed.
    waitpid(pid, &status, 0);
    if (!result.timedOut && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (!result.timedOut && WIFSIGNALED(status))
        result.endSignal = WTERMSIG(status);
    return result;
}

} // namespace VQ::TestSupport
