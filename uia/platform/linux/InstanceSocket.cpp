// The single-instance guard on an abstract-namespace Unix socket named after
// the instance identifier and the user: the first instance binds it and
// listens; a second one finds it taken, connects and hands its argument over.
#include "VQ/UIA/App/SingleInstanceGuard.h"

#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/Framework.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace VQ::UIA {

namespace {

// Each wait in readAll uses this limit: a peer that sends nothing for 2000 ms ends the read as a
// failure.
constexpr int kReadTimeoutMs = 2000;
// Both sides use 5 seconds: serve waits this long for the posted delivery to answer, and handOver
// waits this long for the reply byte.
constexpr auto kAnswerTimeout = std::chrono::seconds(5);

// Owns one descriptor and closes it when destroyed. Copying is implicitly deleted and move
// assignment is deleted, so moving is only possible by construction, and the moved-from object
// keeps -1.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Builds the abstract address "vq-uia-instance/<uid>/<name>", so two users' instances never meet.
// A key longer than kRoom (107 when sun_path is 108 bytes) keeps its first 90 characters, then
// '#', then 16 hex digits of the name's hash, which totals exactly kRoom. The length counts no
// trailing zero, because abstract names match by exact length, so bind and connect must both get
// their address here.
sockaddr_un addressFor(const std::string& name, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string key = "vq-uia-instance/" + std::to_string(::getuid()) + "/" + name;
    constexpr std::size_t kRoom = sizeof(address.sun_path) - 1;
    if (key.size() > kRoom) {
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016zx", std::hash<std::string>{}(name));
        key = key.substr(0, kRoom - 17) + "#" + digest;
    }
    // sun_path[0] stays 0: the abstract namespace, gone with the process.
    std::memcpy(address.sun_path + 1, key.data(), key.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + key.size());
    return address;
}

// Returns true only once exactly size bytes have arrived. A poll timeout or error, a closed peer
// (recv returns 0) or a recv error gives false, and what was read so far is left to the caller to
// drop.
bool readAll(int fd, void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        pollfd waitFor{fd, POLLIN, 0};
        if (::poll(&waitFor, 1, kReadTimeoutMs) <= 0)
            return false;
        const ssize_t got = ::recv(fd, bytes + done, size - done, 0);
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Loops over partial sends. MSG_NOSIGNAL turns a vanished peer into a failed send instead of
// SIGPIPE.
bool writeAll(int fd, const void* buffer, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t sent = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

// SO_PEERCRED reports the connecting process's uid. A failed query counts as a different user.
bool sameUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
}

// Accepts hand-overs one connection at a time on a background thread. The eventfd m_stop is the
// only way to make that thread return.
class Guard {
public:
    Guard(FileDescriptor listener, Application& application)
        : m_listener(std::move(listener)), m_stop(::eventfd(0, EFD_CLOEXEC)), m_application(application)
    {
        // The thread starts in the body, after every member, including the eventfd, is
        // initialised.
        m_thread = std::thread([this] { listen(); });
    }
    ~Guard()
    {
        // The signal must come before the join: listen polls with no timeout and would otherwise
        // never return. poll does not consume it, so serve's wait loop and then listen both see
        // it.
        const std::uint64_t one = 1;
        (void)!::write(m_stop.get(), &one, sizeof one);
        if (m_thread.joinable())
            m_thread.join();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    Application& application() const { return m_application; }

private:
    // A poll error is retried. The stop descriptor is checked before the listener, so a pending
    // connection is ignored once stop is signalled. Each accepted client is closed at the end of
    // its iteration.
    void listen()
    {
        for (;;) {
            pollfd waitFor[2] = {{m_listener.get(), POLLIN, 0}, {m_stop.get(), POLLIN, 0}};
            if (::poll(waitFor, 2, -1) < 0)
                continue;
            if (waitFor[1].revents)
                return;
            FileDescriptor client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.valid())
                serve(client.get());
        }
    }

    // Protocol: two uint32 values, tag and text length, then the text, answered by one byte that
    // is 1 when delivery succeeded. A length above kMaxBytes is refused before any allocation.
    void serve(int client)
    {
        // Only the same user's instances may hand anything over.
        if (!sameUser(client))
            return;
        std::uint32_t header[2] = {};
        if (!readAll(client, header, sizeof header) || header[1] > HandOver::kMaxBytes)
            return;
        std::string text(header[1], '\0');
        if (!text.empty() && !readAll(client, text.data(), text.size()))
            return;
        // The promise is shared with the posted lambda, so it stays alive when serve gives up
        // early and the lambda runs later.
        auto answer = std::make_shared<std::promise<bool>>();
        auto result = answer->get_future();
        const std::uint32_t tag = header[0];
        m_application.post([answer, tag, text] { answer->set_value(HandOver::deliver(tag, text)); });
        pollfd stop{m_stop.get(), POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
        // Checks in 20 ms slices, so both the 5-second deadline and a stop request end the wait.
        // In those cases no reply is written and the client's recv sees the connection close.
        while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            if (std::chrono::steady_clock::now() > deadline || ::poll(&stop, 1, 0) > 0)
                return;
        }
        const char reply = result.get() ? 1 : 0;
        writeAll(client, &reply, 1);
    }

    FileDescriptor m_listener;
    FileDescriptor m_stop;
    Application& m_application;
    std::thread m_thread;
};

// created turns true after the first attempt even when it failed, so there is no retry.
// otherInstance is true only when bind reported EADDRINUSE.
struct tGuardState {
    std::string name;
    bool created = false;
    bool otherInstance = false;
    std::unique_ptr<Guard> guard;
};

tGuardState& state()
{
    static tGuardState guardState;
    return guardState;
}

// The running instance's answer; false when it could not be reached.
bool handOver(const std::string& name, std::uint32_t tag, const std::string& text)
{
    // A failed connect, meaning nobody holds the address, gives false.
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    socklen_t length = 0;
    const sockaddr_un address = addressFor(name, length);
    if (!fd.valid() || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return false;
    const std::uint32_t header[2] = {tag, static_cast<std::uint32_t>(text.size())};
    if (!writeAll(fd.get(), header, sizeof header) || !writeAll(fd.get(), text.data(), text.size()))
        return false;
    char reply = 0;
    pollfd waitFor{fd.get(), POLLIN, 0};
    // Waits up to 5000 ms. Only a reply byte of 1 counts as success.
    if (::poll(&waitFor, 1, static_cast<int>(std::chrono::milliseconds(kAnswerTimeout).count())) <= 0)
        return false;
    return ::recv(fd.get(), &reply, 1, 0) == 1 && reply == 1;
}

void createGuard(tGuardState& guardState, Application& application)
{
    // Set before anything can fail, so a socket or bind failure is not retried on a later call.
    guardState.created = true;
    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.valid())
        return;
    socklen_t length = 0;
    const sockaddr_un address = addressFor(guardState.name, length);
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // Taken: bound by a running instance. Binding first makes two
        // instances starting together agree on which one runs.
        guardState.otherInstance = errno == EADDRINUSE;
        return;
    }
    if (::listen(listener.get(), 8) != 0)
        return;
    // The guard takes the bound, listening socket and starts serving.
    guardState.guard = std::make_unique<Guard>(std::move(listener), application);
}

} // namespace

// Returns true when this process should not go on because a running instance was told to act.
// handOver's outcome does not change that. Returns false when there is no application, when this
// process holds the guard or could not set it up, or when mode is 1 and there is no argument. The
// name is kept from the first call only.
bool guardSingleInstance(const std::string& name, int mode)
{
    tGuardState& guardState = state();
    if (guardState.name.empty())
        guardState.name = name;
    Application* application = Application::instance();
    if (!application)
        return false;
    if (!guardState.created)
        createGuard(guardState, *application);
    if (!guardState.otherInstance)
        return false;
    const auto& arguments = commandLineArguments();
    if (arguments.size() < 2) {
        if (mode == 1)
            return false;
        handOver(guardState.name, HandOver::kActivate, {});
        return true;
    }
    const std::uint32_t tag = HandOver::tagFor(arguments[1]);
    // Only commandLineArguments()[1] is handed over. For kActivate, no text is sent.
    const std::string text = tag == HandOver::kActivate ? std::string() : arguments[1];
    // serve would refuse a length above kMaxBytes, so an overlong argument only asks for
    // activation.
    if (text.size() > HandOver::kMaxBytes)
        handOver(guardState.name, HandOver::kActivate, {});
    else
        handOver(guardState.name, tag, text);
    return true;
}

void releaseSingleInstanceGuard()
{
    tGuardState& guardState = state();
    // Resetting the guard first stops and joins its thread and closes the socket. Resetting the
    // state then lets a later call bind again, possibly under a new name.
    guardState.guard.reset();
    guardState = tGuardState{};
}

} // namespace VQ::UIA
