/*
 * Helpers for tests that run real windows: an Xvfb server and a probe program as child processes,
 * plus X and xdotool calls against a chosen display. XvfbServer learns its display number through
 * a pipe at start-up and stops the server on destruction. ProbeProcess connects the child's
 * standard input and output to pipes. A reader thread collects output lines under a mutex and
 * wakes waiters through a condition variable, and waitForExit joins that thread so every line is
 * in before the exit code is used. The free functions either go through a shell with runOnDisplay
 * or open their own X connection for each call.
 */
#include "window/RealWindowSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace VQ::UIA::Test {

namespace {

// Polls every 10 ms without blocking and returns true once the child is reaped. It returns false
// on a waitpid error or after the deadline; a zero limit checks just once.
bool waitForChild(pid_t pid, std::chrono::milliseconds limit, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            return false;
        ::usleep(10'000);
    }
}

} // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& extraArguments)
{
    int fds[2];
    // Without a pipe no server is started and no display is set.
    if (::pipe(fds) != 0)
        return;
    // -displayfd makes Xvfb pick a free display and write its number, ended by a newline, to that
    // descriptor.
    std::vector<std::string> arguments{"Xvfb",     "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                       "1024x768x24", "-nolisten", "tcp",                   "-noreset"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    m_pid = ::fork();
    // The child keeps only the write end and execs Xvfb through PATH; 127 marks a failed exec.
    if (m_pid == 0) {
        ::close(fds[0]);
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd waitFor{fds[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time until a newline, end of file, or 10 s without data. A server that
    // fails to start leaves number empty, so m_display stays unset.
    while (::poll(&waitFor, 1, 10'000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    ::close(fds[0]);
    if (!number.empty())
        m_display = ":" + number;
}

XvfbServer::~XvfbServer()
{
    // Nothing to stop if fork never produced a child.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // SIGTERM first with 5 s to exit, then SIGKILL and a blocking wait, so the child is always
    // reaped.
    if (!waitForChild(m_pid, std::chrono::seconds(5), status)) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
}

ProbeProcess::ProbeProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    int fds[2];
    int input[2];
    // O_CLOEXEC keeps these ends from leaking into other children. dup2 in the child clears the
    // flag on its copies, so only stdin, stdout and stderr survive exec.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    if (::pipe2(input, O_CLOEXEC) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    m_pid = ::fork();
    // In the child, stdout and stderr share one pipe, so their lines interleave in m_lines.
    if (m_pid == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        // putenv after fork changes only the child's environment. execv does no PATH search, so
        // arguments[0] must be a path.
        for (const auto& entry : environment)
            ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    ::close(input[0]);
    // The parent keeps only the write end of the child's stdin and the read end of its output.
    m_input = input[1];
    // The reader thread owns fds[0] and closes it when the output ends.
    m_reader = std::thread([this, fd = fds[0]] { readOutput(fd); });
}

bool ProbeProcess::sendLine(const std::string& line)
{
    // A probe that has ended makes the write fail instead of ending the test.
    static const bool noPipeSignal = (::signal(SIGPIPE, SIG_IGN), true);
    (void)noPipeSignal;
    const std::string text = line + "\n";
    std::size_t sent = 0;
    // Loops over partial writes. A failed write returns false, and so does an input that is closed
    // (-1). The static above sets SIGPIPE to ignored for the whole process on the first call.
    while (m_input >= 0 && sent < text.size()) {
        const ssize_t n = ::write(m_input, text.data() + sent, text.size() - sent);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return m_input >= 0;
}

ProbeProcess::~ProbeProcess()
{
    // Closing stdin first lets a probe that reads it see end of input.
    if (m_input >= 0)
        ::close(m_input);
    // A child not yet reaped is checked once without waiting, then killed and reaped, so its
    // output pipe closes and the reader can finish.
    if (m_pid > 0 && m_exitCode < 0 && waitForExit(std::chrono::milliseconds(0)) < 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    // Not joinable if waitForExit has already joined the reader.
    if (m_reader.joinable())
        m_reader.join();
}

void ProbeProcess::readOutput(int fd)
{
    std::string pending;
    std::array<char, 4096> buffer{};
    for (;;) {
        // read returns 0 once every write end is closed; an error also ends the loop.
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        pending.append(buffer.data(), static_cast<std::size_t>(got));
        std::size_t end;
        // Each complete line is stored without its newline, and waiters are woken once per line.
        while ((end = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
            m_changed.notify_all();
        }
    }
    ::close(fd);
    std::lock_guard lock(m_mutex);
    // A last line without a newline is kept as it is.
    if (!pending.empty())
        m_lines.push_back(pending);
    m_ended = true;
    m_changed.notify_all();
}

bool ProbeProcess::waitForLine(const std::string& text, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // The wait stops on a match or at end of output, and the second check tells which. An ended
    // probe without the text therefore gives false at once rather than after the limit. All lines
    // so far are searched, including earlier ones.
    return m_changed.wait_for(lock, limit, [&] {
        for (const auto& line : m_lines)
            if (line.find(text) != std::string::npos)
                return true;
        return m_ended;
    }) && [&] {
        for (const auto& line : m_lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }();
}

// Searches only from index from onward, so passing an earlier lines().size() finds only newer
// output. Returns "none" if nothing matches by the limit or by the end of output.
std::string ProbeProcess::lineStarting(const std::string& prefix, std::size_t from, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    const auto found = [&]() -> const std::string* {
        for (std::size_t i = from; i < m_lines.size(); ++i)
            if (m_lines[i].starts_with(prefix))
                return &m_lines[i];
        return nullptr;
    };
    m_changed.wait_for(lock, limit, [&] { return found() || m_ended; });
    const std::string* line = found();
    return line ? *line : "none";
}

int ProbeProcess::countLines(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    // Counts lines that contain the text anywhere, not only whole-line matches.
    for (const auto& line : m_lines)
        if (line.find(text) != std::string::npos)
            ++count;
    return count;
}

std::vector<std::string> ProbeProcess::lines()
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the caller can read it while the reader keeps
    // appending.
    return m_lines;
}

int ProbeProcess::waitForExit(std::chrono::milliseconds limit)
{
    if (m_pid <= 0)
        return -1;
    // The code is cached after the first successful wait, so later calls return at once.
    if (m_exitCode >= 0)
        return m_exitCode;
    int status = 0;
    if (!waitForChild(m_pid, limit, status))
        return -1;
    // A death by signal maps to 128 plus the signal number, as a shell reports it: SIGKILL gives
    // 137. Before reaping, -1 means the child has not exited within the limit.
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Everything it wrote is read before anyone counts its lines.
    if (m_reader.joinable())
        m_reader.join();
    return m_exitCode;
}

void dragAlong(const std::string& display, const std::vector<std::pair<int, int>>& path, const std::string& key,
               bool escape, const std::string& shot)
{
    using namespace std::chrono_literals;
    const auto moveTo = [&](const std::pair<int, int>& at) {
        runOnDisplay(display, "xdotool mousemove " + std::to_string(at.first) + " " + std::to_string(at.second));
    };
    // Presses the button at the first point, then makes one move per further point, 120 ms apart.
    // A key, if given, goes down just before the last move.
    moveTo(path[0]);
    std::this_thread::sleep_for(150ms);
    runOnDisplay(display, "xdotool mousedown 1");
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (i + 1 == path.size() && !key.empty())
            runOnDisplay(display, "xdotool keydown " + key);
        std::this_thread::sleep_for(120ms);
        moveTo(path[i]);
    }
    std::this_thread::sleep_for(250ms);
    // The screenshot is taken while the button is still held, so it shows the drag in progress.
    if (!shot.empty())
        runOnDisplay(display, "xwd -root -silent | convert xwd:- " + shot);
    // Escape is pressed before the button is released.
    if (escape)
        runOnDisplay(display, "xdotool key Escape");
    runOnDisplay(display, "xdotool mouseup 1");
    // As a person does: the key goes up after the button.
    std::this_thread::sleep_for(150ms);
    if (!key.empty())
        runOnDisplay(display, "xdotool keyup " + key);
}

std::string runOnDisplay(const std::string& display, const std::string& command)
{
    // Runs through the shell with DISPLAY set for this command only. The command text is not
    // quoted, so it may contain pipes.
    const std::string line = "DISPLAY=" + display + " " + command;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe)
        return {};
    std::string output;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    ::pclose(pipe);
    // Trailing newlines and spaces are trimmed, so a single value such as a window id comes back
    // bare. If popen fails, the result is empty.
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

std::string visibleWindowOf(const std::string& display, pid_t pid, const std::string& title)
{
    // --sync waits until a match appears, bounded by timeout at 10 s. The title is anchored, so it
    // must match whole. The first id is returned as text, or an empty string when none is found.
    return runOnDisplay(display, "timeout 10 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                                     " --name '^" + title + "$' | head -1");
}

bool sendCloseRequest(const std::string& display, unsigned long window)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // The same message a window manager sends for its close button: WM_PROTOCOLS carrying
    // WM_DELETE_WINDOW.
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers the event to the client that created the window.
    const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    XFlush(connection);
    XCloseDisplay(connection);
    return sent;
}

} // namespace VQ::UIA::Test

namespace VQ::UIA::Test {

unsigned long waitForTransientOf(const std::string& display, unsigned long owner, std::chrono::milliseconds limit)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return 0;
    unsigned long found = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every 20 ms until the deadline, checking only direct children of the root. A window
    // counts once it is viewable and its WM_TRANSIENT_FOR is owner. Returns 0 if none appears.
    while (!found && std::chrono::steady_clock::now() < deadline) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                Window transientFor = 0;
                XWindowAttributes attributes{};
                if (XGetTransientForHint(connection, children[i], &transientFor) && transientFor == owner &&
                    XGetWindowAttributes(connection, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    found = children[i];
            }
            // The child list is freed on every round.
            if (children)
                XFree(children);
        }
        if (!found)
            ::usleep(20'000);
    }
    XCloseDisplay(connection);
    return found;
}

std::pair<long, long> windowIconSize(const std::string& display, unsigned long window)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return {0, 0};
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::pair<long, long> size{0, 0};
    // Asks for only the first two CARDINALs of _NET_WM_ICON, the width and height of the first
    // icon. Xlib returns format-32 items as longs, hence the cast. A missing property or
    // connection gives {0,0}.
    if (XGetWindowProperty(connection, window, XInternAtom(connection, "_NET_WM_ICON", False), 0, 2, False,
                           XA_CARDINAL, &type, &format, &items, &remaining, &data) == Success &&
        data && items == 2) {
        const auto* values = reinterpret_cast<const long*>(data);
        size = {values[0], values[1]};
    }
    if (data)
        XFree(data);
    XCloseDisplay(connection);
    return size;
}

} // namespace VQ::UIA::Test
