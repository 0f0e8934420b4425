#pragma once
// For the tests that run the probe program: an Xvfb server of the test's own
// on a free display, the probe as a child process whose output lines are
// collected, xdotool, and the close request a window manager would send.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace VQ::UIA::Test {

class XvfbServer {
public:
    // Extra arguments change the server, e.g. "-extension Composite" takes
    // away its 32-bit visual.
    explicit XvfbServer(const std::vector<std::string>& extraArguments = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return m_pid > 0 && !m_display.empty(); }
    const std::string& display() const { return m_display; } // ":N"

private:
    pid_t m_pid = -1;
    std::string m_display;
};

class ProbeProcess {
public:
    // environment: NAME=value entries added to this process's environment.
    ProbeProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // A line to the probe's standard input (a newline is added).
    bool sendLine(const std::string& line);
    // Waits for an output line that contains the text; true when it came.
    bool waitForLine(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The first line after the first `from` ones that starts with the
    // prefix, waited for up to the limit; "none" when none came.
    std::string lineStarting(const std::string& prefix, std::size_t from = 0,
                             std::chrono::milliseconds limit = std::chrono::seconds(8));
    // Lines seen so far that contain the text.
    int countLines(const std::string& text);
    std::vector<std::string> lines();
    // The exit code, or -1 when it did not end in time (it is then killed).
    int waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    void readOutput(int fd);

    pid_t m_pid = -1;
    int m_input = -1; // write end of the probe's standard input
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_ended = false;
    int m_exitCode = -1;
};

// Runs a shell command with DISPLAY set; its standard output, trimmed.
std::string runOnDisplay(const std::string& display, const std::string& command);
// The id of the process's visible window whose whole title is `title`, as
// xdotool prints it, once it shows (up to 10 s); empty when none does.
std::string visibleWindowOf(const std::string& display, pid_t pid, const std::string& title);
// WM_DELETE_WINDOW to the window, as a window manager sends it on a click
// on the close button.
bool sendCloseRequest(const std::string& display, unsigned long window);
// The visible top-level window that names the given one as its owner
// (WM_TRANSIENT_FOR), such as a message box; 0 when none shows up in time.
unsigned long waitForTransientOf(const std::string& display, unsigned long owner,
                                 std::chrono::milliseconds limit = std::chrono::seconds(5));
// A drag as a person makes it with the mouse: press on the first point, move
// along the others, hold `key` (if any) for the last step; then, when a shot
// file is named, a screenshot of the screen mid-drag; Escape when asked;
// release the button, then the key.
void dragAlong(const std::string& display, const std::vector<std::pair<int, int>>& path, const std::string& key,
               bool escape, const std::string& shot);
// Width and height of the first icon in _NET_WM_ICON; 0 x 0 without one.
std::pair<long, long> windowIconSize(const std::string& display, unsigned long window);

} // namespace VQ::UIA::Test
