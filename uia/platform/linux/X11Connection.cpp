/*
 * Keeps one process-wide Xlib connection, opened lazily by instance() with a handler that counts
 * server errors instead of ending the process. The connection owns an unmapped, input-only window
 * that receives property changes, used for server time stamps and selection answers. Events read
 * from the queue go to the registered handlers in order of registration until one claims them.
 * waitFor() pulls events until a predicate matches, dispatching the others and running the wait
 * hook between polls. checked() brackets a call with XSync so that only the errors raised by that
 * call are counted.
 */
#include "X11Connection.h"

#include "VQ/GP/Report.h"
#include "src/Clipboard/ClipboardPlatform.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <map>

namespace VQ::UIA::DETAIL {
namespace {

std::unique_ptr<X11Connection> g_connection;
// Set on the first attempt, so a failed XOpenDisplay is not retried and the report is printed
// once.
bool g_tried = false;
// Only differences matter: checked() compares the value before and after its call.
int g_errors = 0;
void (*g_waitHook)() = nullptr;

// Xlib's default handler ends the process; a peer's window may vanish at
// any moment, so an error here is an answer, not a crash.
int onXError(Display*, XErrorEvent*)
{
    ++g_errors;
    return 0;
}

} // namespace

void X11Connection::DisplayCloser::operator()(Display* display) const { XCloseDisplay(display); }

X11Connection* X11Connection::instance()
{
    if (!g_connection && !g_tried) {
        g_tried = true;
        // Installed before the display opens; the Xlib error handler is process-wide, so errors
        // from any connection reach onXError.
        XSetErrorHandler(&onXError);
        if (Display* display = XOpenDisplay(nullptr))
            g_connection.reset(new X11Connection(display));
        else
            GP::report(1, "clipboard: no X display\n");
    }
    return g_connection.get();
}

X11Connection* X11Connection::ifOpen() { return g_connection.get(); }


X11Connection::X11Connection(Display* display) : m_display(display)
{
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    // It is 1x1, off screen and never mapped; PropertyChangeMask is what lets serverTime() see its
    // own property write come back.
    m_window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                             CopyFromParent, CWEventMask, &attributes);
    XFlush(display);
}

X11Connection::~X11Connection()
{
    m_clipboard.reset(); // it talks to the server as it goes
    if (m_window)
        XDestroyWindow(m_display.get(), m_window);
}

ClipboardPlatform& X11Connection::clipboard()
{
    if (!m_clipboard)
        m_clipboard = makeX11Clipboard(*this);
    return *m_clipboard;
}

int X11Connection::fd() const { return ConnectionNumber(m_display.get()); }

Atom X11Connection::atom(const char* name)
{
    // Shared by all instances and keyed by name. The emplace inserts None first, and the server is
    // asked only the first time a name is seen.
    static std::map<std::string, Atom> cache;
    auto [at, added] = cache.emplace(name, None);
    if (added)
        at->second = XInternAtom(m_display.get(), name, False);
    return at->second;
}

std::string X11Connection::atomName(Atom atom)
{
    std::string name;
    // A bad atom raises an error that checked() absorbs, and the returned name stays empty.
    checked([&] {
        if (char* text = XGetAtomName(m_display.get(), atom)) {
            name = text;
            XFree(text);
        }
    });
    return name;
}

int X11Connection::addHandler(Handler handler)
{
    m_handlers.emplace_back(m_nextHandler, std::move(handler));
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    return m_nextHandler++;
}

void X11Connection::removeHandler(int id)
{
    std::erase_if(m_handlers, [&](const auto& entry) { return entry.first == id; });
}

void X11Connection::dispatch(XEvent& event)
{
    const auto handlers = m_handlers; // a handler may add or remove handlers
    for (const auto& [id, handler] : handlers)
        if (handler(event))
            return;
}

void X11Connection::dispatchPending()
{
    while (XPending(m_display.get())) {
        XEvent event;
        XNextEvent(m_display.get(), &event);
        dispatch(event);
    }
}

std::optional<XEvent> X11Connection::waitFor(const std::function<bool(const XEvent&)>& match,
                                              std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        while (XPending(m_display.get())) {
            XEvent event;
            XNextEvent(m_display.get(), &event);
            if (match(event))
                return event;
            dispatch(event);
        }
        // The remaining time is rechecked after each drained queue. Example: with 100 ms left each
        // poll waits at most 40 ms, so the hook runs roughly every 40 ms until the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        if (g_waitHook)
            g_waitHook();
        pollfd descriptor{fd(), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(std::min<long long>(left.count(), 40)));
    }
}

Time X11Connection::serverTime()
{
    const Atom property = atom("VQ_TIMESTAMP");
    // Appending zero elements leaves the value as it was but still makes the server send
    // PropertyNotify, whose time field is the stamp.
    XChangeProperty(m_display.get(), m_window, property, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XFlush(m_display.get());
    auto event = waitFor(
        [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == m_window && e.xproperty.atom == property;
        },
        std::chrono::seconds(1));
    // Falls back to CurrentTime when no matching notify arrived within a second.
    return event ? event->xproperty.time : CurrentTime;
}

bool X11Connection::checked(const std::function<void()>& call)
{
    // The first sync flushes earlier requests so their errors are not charged to this call; the
    // second waits until the call's own errors have arrived.
    XSync(m_display.get(), False);
    const int before = g_errors;
    call();
    XSync(m_display.get(), False);
    return g_errors == before;
}

void setX11WaitHook(void (*hook)()) { g_waitHook = hook; }

} // namespace VQ::UIA::DETAIL
