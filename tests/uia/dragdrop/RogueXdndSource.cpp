/*
 * Plays the source side of an XDND drag against a target window over an X11 connection, for tests
 * of how the target copes with a bad source. The constructor opens the display and a 1x1 window.
 * enter() announces the types and takes XdndSelection, and it must come first because it sets
 * m_target. position() and dropAndAwaitFinished() then send the next messages and wait for the
 * replies, and vanish() destroys the window in the middle of the drag. Every message goes through
 * send(), which names m_target but is delivered to m_deliverTo. awaitMessage() reads replies until
 * a deadline.
 */
#include "dragdrop/RogueXdndSource.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <poll.h>

#include <string>
#include <vector>

namespace VQ::UIA::Test {
namespace {

// Returning 0 replaces Xlib's default handler, which ends the process. Errors such as sending to a
// destroyed window are then ignored.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

RogueXdndSource::RogueXdndSource(const std::string& display)
{
    // Xlib keeps one error handler for the whole process, so this handler also covers any other
    // connection the test opens.
    XSetErrorHandler(&ignoreErrors);
    m_display = XOpenDisplay(display.c_str());
    if (m_display)
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
}

RogueXdndSource::~RogueXdndSource()
{
    if (!m_display)
        return;
    // vanish() sets m_window to None, so the destructor does not destroy the window a second time.
    if (m_window != None)
        XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

unsigned long RogueXdndSource::atom(const char* name) const { return XInternAtom(m_display, name, False); }

// Builds a 32-bit client message. Slot 0 always holds this source's window, and l1 to l4 fill the
// other slots. The flush sends the message at once, because callers wait for a reply straight
// afterwards.
void RogueXdndSource::send(const char* type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_target;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(m_window);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(m_display, m_deliverTo, False, NoEventMask, &event);
    XFlush(m_display);
}

void RogueXdndSource::enter(unsigned long target, int extraTypes)
{
    m_target = m_deliverTo = target;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // If the target's XdndProxy property holds exactly one window, messages are delivered there,
    // while their window field still names the target.
    if (XGetWindowProperty(m_display, target, atom("XdndProxy"), 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success && data) {
        if (count == 1)
            m_deliverTo = *reinterpret_cast<Window*>(data);
        XFree(data);
    }
    std::vector<std::string> names{"UTF8_STRING"};
    for (int i = 0; i < extraTypes; ++i)
        names.push_back("x-rogue/type-" + std::to_string(i));
    std::vector<char*> pointers;
    for (std::string& name : names)
        pointers.push_back(name.data());
    std::vector<Atom> atoms(names.size());
    // XInternAtoms takes non-const char pointers. They point into the strings in names, which stay
    // alive until the call returns.
    XInternAtoms(m_display, pointers.data(), int(pointers.size()), False, atoms.data());
    XChangeProperty(m_display, m_window, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
    XSetSelectionOwner(m_display, atom("XdndSelection"), m_window, CurrentTime);
    // l1 carries version 5 in its top byte, and bit 0 is set when there are more than three types.
    // Only the first type goes into the message. For example, extraTypes 3 gives four atoms, so
    // bit 0 is set.
    send("XdndEnter", (5L << 24) | (atoms.size() > 3 ? 1 : 0), long(atoms[0]), 0, 0);
}

bool RogueXdndSource::position(int rootX, int rootY)
{
    // Root x goes in the high 16 bits and y in the low 16, so (100, 20) becomes 0x00640014. Bit 0
    // of the status's l1 is the accept flag.
    send("XdndPosition", 0, (long(rootX) << 16) | rootY, CurrentTime, long(atom("XdndActionCopy")));
    XEvent status{};
    return awaitMessage("XdndStatus", std::chrono::seconds(3), status, eAnswer::Never) &&
           (status.xclient.data.l[1] & 1);
}

bool RogueXdndSource::dropAndAwaitFinished(eAnswer answer, std::chrono::milliseconds limit)
{
    send("XdndDrop", 0, CurrentTime, 0, 0);
    XEvent finished{};
    return awaitMessage("XdndFinished", limit, finished, answer);
}

// XSync waits until the server has destroyed the window before the test goes on.
void RogueXdndSource::vanish()
{
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    m_window = None;
}

// Matches on the message type only. Any other event is read into out and dropped, so when the
// result is false, out holds the last event read.
bool RogueXdndSource::awaitMessage(const char* type, std::chrono::milliseconds limit, XEvent& out, eAnswer answer)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const Atom wanted = atom(type);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(m_display)) {
            XNextEvent(m_display, &out);
            if (out.type == ClientMessage && out.xclient.message_type == wanted)
                return true;
            if (out.type == SelectionRequest && answer == eAnswer::HundredMegabytesIncr) {
                // Announces 100 MB in chunks and never sends one.
                const XSelectionRequestEvent& request = out.xselectionrequest;
                // Sets INCR with a size of 100 << 20 = 104857600 bytes, then reports the property
                // as ready. The requestor then waits for chunks that never arrive. The size is
                // held in a long because Xlib reads format-32 data as longs.
                const long size = 100L << 20;
                XChangeProperty(m_display, request.requestor, request.property, atom("INCR"), 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.property = request.property;
                reply.xselection.time = request.time;
                XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
                XFlush(m_display);
            }
        }
        // Sleeps up to 20 ms until the connection has data, so the loop does not spin. The
        // deadline is checked after each drain of the queue.
        pollfd descriptor{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&descriptor, 1, 20);
    }
    return false;
}

} // namespace VQ::UIA::Test
