#pragma once
// Our own connection to the X server, beside SDL's: it owns the selections
// and the drag-and-drop exchange. Errors the server reports for windows of
// other programs (gone mid-transfer) are counted, never fatal.
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VQ::UIA::DETAIL {

class ClipboardPlatform;

class X11Connection {
public:
    // The process's connection, opened on first use; null without a display.
    static X11Connection* instance();
    // The connection if it is open; never opens it.
    static X11Connection* ifOpen();

    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const { return m_display.get(); }
    // Unmapped; owns the selections and receives their answers.
    Window window() const { return m_window; }
    int fd() const;
    Atom atom(const char* name);
    std::string atomName(Atom atom);

    // Sees every event of the connection; true when it took the event.
    using Handler = std::function<bool(XEvent&)>;
    int addHandler(Handler handler);
    void removeHandler(int id);

    // Hands every queued event to the handlers.
    void dispatchPending();
    // Dispatches events until one matches, or the time passes with nothing
    // matching. Between events the windows keep painting.
    std::optional<XEvent> waitFor(const std::function<bool(const XEvent&)>& match,
                                  std::chrono::milliseconds limit);
    // A server time stamp, from a property change on our window.
    Time serverTime();

    // The CLIPBOARD selection's owner and reader; lives as long as this.
    ClipboardPlatform& clipboard();

    // Runs the call with errors caught; true when the server reported none.
    bool checked(const std::function<void()>& call);

private:
    struct DisplayCloser {
        void operator()(Display* display) const;
    };
    explicit X11Connection(Display* display);
    void dispatch(XEvent& event);

    std::unique_ptr<Display, DisplayCloser> m_display;
    Window m_window = 0;
    std::vector<std::pair<int, Handler>> m_handlers;
    int m_nextHandler = 1;
    std::unique_ptr<ClipboardPlatform> m_clipboard;
};

std::unique_ptr<ClipboardPlatform> makeX11Clipboard(X11Connection& connection);

// Between the waits of a transfer: the loop's paint pass.
void setX11WaitHook(void (*hook)());

} // namespace VQ::UIA::DETAIL
