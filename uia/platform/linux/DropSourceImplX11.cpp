/*
 * Runs one XDND drag started in this process. runDrag builds a DragSession on the shared
 * X11Connection. Its run method announces the data by owning XdndSelection and publishing type and
 * action lists. It then polls the pointer, finds the XDND-aware window underneath, and sends
 * leave, enter and position messages as the pointer moves. Releasing all buttons drops and Escape
 * cancels. Windows of this process are driven through their DropTargetCore instead of client
 * messages. Replies reach the session through onEvent, which is registered on the connection for
 * the session's lifetime.
 */
#include "DropSourceImplX11.h"

#include "DropTargetImplX11.h"
#include "SdlWindowImpl.h"
#include "X11Connection.h"
#include "X11Dnd.h"
#include "X11DragImage.h"
#include "X11Selection.h"
#include "X11SelectionOwner.h"
#include "X11WireFormats.h"

#include "VQ/UIA/DragDrop/DropEffect.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>

namespace VQ::UIA::DETAIL {
namespace {

using namespace std::chrono_literals;

// How long drop waits for XdndFinished before returning effect 0.
constexpr auto kFinishedWait = 5s;
// How long a position may stay unanswered before the next is sent anyway; drop also waits this
// long for the last XdndStatus.
constexpr auto kStatusWait = 1s;

// Equality compares only the window, so a new proxy or version on the same window causes no leave
// and enter. A default peer (window None) means no target.
struct tPeer {
    Window window = None;     // the XDND-aware top-level
    Window deliverTo = None;  // its proxy, or itself
    // The first item of XdndAware; peerAt rejects peers below 3.
    long version = 0;
    // Non-null when the window is a drop target of this process, found through
    // DropTargetImplX11::forWindow.
    DropTargetImplX11* ours = nullptr;
    friend bool operator==(const tPeer& a, const tPeer& b) { return a.window == b.window; }
};

class DragSession {
public:
    // The handler captures this, so copying is deleted; it is registered here so replies during
    // run reach onEvent.
    DragSession(X11Connection& connection, std::shared_ptr<DataObject> data, std::int32_t allowed)
        : m_connection(connection), m_owner(connection), m_data(std::move(data)), m_allowed(allowed),
          m_handler(connection.addHandler([this](XEvent& event) { return onEvent(event); }))
    {
    }
    // Runs on every way out of run, cancel included, undoing what announce set up.
    ~DragSession()
    {
        m_connection.removeHandler(m_handler);
        m_owner.release(atom("XdndSelection"));
        XUngrabKeyboard(m_connection.display(), CurrentTime);
        XFlush(m_connection.display());
    }
    DragSession(const DragSession&) = delete;
    DragSession& operator=(const DragSession&) = delete;

    tDragOutcome run(const std::optional<tDragImage>& image);

private:
    Atom atom(const char* name) { return m_connection.atom(name); }
    bool onEvent(XEvent& event);
    void announce();
    tPeer peerAt(int x, int y);
    void enter(const tPeer& peer);
    void leave();
    void position(int x, int y, unsigned int mask);
    std::int32_t drop(unsigned int mask);
    Atom requestedAction(unsigned int mask) const;

    X11Connection& m_connection;
    X11SelectionOwner m_owner;
    std::shared_ptr<DataObject> m_data;
    std::int32_t m_allowed;
    int m_handler;
    // When XdndSelection became owned; sent in every position and drop message.
    Time m_time = CurrentTime;
    tPeer m_peer;
    bool m_cancelled = false;
    // Per peer: the last answer, and whether a position is still unanswered.
    bool m_accepted = false;
    Atom m_statusAction = None;
    bool m_awaitingStatus = false;
    std::chrono::steady_clock::time_point m_positionSent;
    // -1 forces the next position call to send, even at the same point.
    int m_lastX = -1, m_lastY = -1;
    unsigned int m_lastMask = 0;
    std::int32_t m_inProcessEffect = 0;
    // The XdndFinished message from the current peer, stored by onEvent.
    std::optional<XClientMessageEvent> m_finished;
};

// Returning true claims the event for the session.
bool DragSession::onEvent(XEvent& event)
{
    // Every key press is swallowed while the keyboard is grabbed; only Escape has an effect.
    if (event.type == KeyPress) {
        if (XLookupKeysym(&event.xkey, 0) == XK_Escape)
            m_cancelled = true;
        return true;
    }
    if (event.type != ClientMessage || event.xclient.window != m_connection.window())
        return false;
    const XClientMessageEvent& message = event.xclient;
    // Status or finished replies from a window that is no longer the peer are consumed but change
    // no state.
    if (Window(message.data.l[0]) != m_peer.window)
        return message.message_type == atom("XdndStatus") || message.message_type == atom("XdndFinished");
    if (message.message_type == atom("XdndStatus")) {
        m_awaitingStatus = false;
        // Bit 0 of data.l[1] is acceptance; data.l[4] holds the accepted action.
        m_accepted = message.data.l[1] & 1;
        m_statusAction = m_accepted ? Atom(message.data.l[4]) : None;
        return true;
    }
    if (message.message_type == atom("XdndFinished")) {
        m_finished = message;
        return true;
    }
    return false;
}

void DragSession::announce()
{
    Display* display = m_connection.display();
    m_owner.own(atom("XdndSelection"), m_data);
    m_time = m_owner.ownedSince(atom("XdndSelection"));
    std::vector<long> types;
    for (Atom target : X11WireFormats::targetsOf(m_connection, *m_data))
        types.push_back(long(target));
    XChangeProperty(display, m_connection.window(), atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types.data()), int(types.size()));
    std::vector<long> actions;
    // Lists, in order copy, move and link, only the allowed effects; allowing copy and move gives
    // two atoms.
    for (std::int32_t effect : {DropEffect::kCopy, DropEffect::kMove, DropEffect::kLink})
        if (m_allowed & effect)
            actions.push_back(long(X11Dnd::actionOfEffect(m_connection, effect, None)));
    XChangeProperty(display, m_connection.window(), atom("XdndActionList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(actions.data()), int(actions.size()));
    // Grabs on the root so Escape reaches this connection while SDL keeps the pointer.
    XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(display);
}

// Descends from the root through the child under the point, at most 16 levels, and stops at the
// first window with an ATOM-typed XdndAware property.
tPeer DragSession::peerAt(int x, int y)
{
    Display* display = m_connection.display();
    const Window root = DefaultRootWindow(display);
    Window at = root;
    for (int depth = 0; depth < 16; ++depth) {
        Window child = None;
        int cx = 0, cy = 0;
        if (!XTranslateCoordinates(display, root, at, x, y, &cx, &cy, &child) || child == None)
            return {};
        at = child;
        // Over the drag image window there is no peer.
        if (X11DragImage::isImageWindow(at))
            return {};
        std::optional<tSelectionValue> aware;
        m_connection.checked(
            [&] { aware = X11Selection::takeProperty(m_connection, at, atom("XdndAware"), false); });
        if (!aware || aware->type != XA_ATOM || aware->items.empty())
            continue;
        tPeer peer{at, at, long(aware->items.front()), DropTargetImplX11::forWindow(at)};
        std::optional<tSelectionValue> proxy;
        m_connection.checked(
            [&] { proxy = X11Selection::takeProperty(m_connection, at, atom("XdndProxy"), false); });
        // When XdndProxy names a window, messages are delivered there while still naming the peer.
        if (proxy && proxy->type == XA_WINDOW && !proxy->items.empty())
            peer.deliverTo = Window(proxy->items.front());
        // An aware window below version 3 ends the search with no peer; deeper windows are not
        // tried.
        return peer.version >= 3 ? peer : tPeer{};
    }
    return {};
}

Atom DragSession::requestedAction(unsigned int mask) const
{
    // The usual keys: Shift moves, Control copies, both link.
    std::int32_t wanted = DropEffect::kCopy;
    // Shift with Control asks for link, Shift alone for move, otherwise copy.
    if ((mask & ShiftMask) && (mask & ControlMask))
        wanted = DropEffect::kLink;
    else if (mask & ShiftMask)
        wanted = DropEffect::kMove;
    // An effect that is not allowed is replaced by the whole allowed mask before it is turned into
    // an action.
    if (!(m_allowed & wanted))
        wanted = m_allowed;
    return X11Dnd::actionOfEffect(m_connection, wanted, None);
}

// Clears the previous peer's answers; nothing is sent for no peer or an in-process one.
void DragSession::enter(const tPeer& peer)
{
    m_peer = peer;
    m_accepted = false;
    m_statusAction = None;
    m_awaitingStatus = false;
    m_inProcessEffect = 0;
    m_lastX = m_lastY = -1;
    if (!peer.window || peer.ours)
        return;
    std::vector<Atom> types = X11WireFormats::targetsOf(m_connection, *m_data);
    const long version = std::min(peer.version, X11Dnd::kVersion);
    // The version sent is the lower of the peer's and ours, in the top byte.
    long flags = version << 24;
    // Bit 0 tells the target to read XdndTypeList. With five types the bit is set and the first
    // three are sent; one type is padded with two None values.
    if (types.size() > 3)
        flags |= 1;
    types.resize(std::max<std::size_t>(types.size(), 3), None);
    X11Dnd::sendClientMessage(m_connection, peer.deliverTo, peer.window, m_connection.window(), atom("XdndEnter"), flags,
                              long(types[0]), long(types[1]), long(types[2]));
}

void DragSession::leave()
{
    // An in-process target gets dragLeave only if it entered the drag.
    if (m_peer.ours && m_peer.ours->core().inDrag())
        m_peer.ours->core().dragLeave();
    else if (m_peer.window && !m_peer.ours)
        X11Dnd::sendClientMessage(m_connection, m_peer.deliverTo, m_peer.window, m_connection.window(), atom("XdndLeave"), 0, 0, 0,
                                  0);
    m_peer = {};
}

void DragSession::position(int x, int y, unsigned int mask)
{
    // An unchanged point and modifier mask sends nothing.
    if (!m_peer.window || (x == m_lastX && y == m_lastY && mask == m_lastMask))
        return;
    m_lastX = x;
    m_lastY = y;
    m_lastMask = mask;
    if (DropTargetImplX11* ours = m_peer.ours) {
        const std::uint32_t keyState = X11Dnd::keyStateOfMask(mask);
        // In-process targets answer at once: dragEnter the first time, dragOver afterwards.
        m_inProcessEffect = ours->core().inDrag() ? ours->core().dragOver(keyState, {x, y}, m_allowed)
                                                  : ours->core().dragEnter(m_data, keyState, {x, y}, m_allowed);
        return;
    }
    // One position at a time: the next goes when the answer came.
    if (m_awaitingStatus && std::chrono::steady_clock::now() - m_positionSent < kStatusWait) {
        m_lastX = m_lastY = -1; // sent once the answer is in
        return;
    }
    m_awaitingStatus = true;
    m_positionSent = std::chrono::steady_clock::now();
    X11Dnd::sendClientMessage(m_connection, m_peer.deliverTo, m_peer.window, m_connection.window(), atom("XdndPosition"), 0,
                              (long(x) << 16) | (y & 0xFFFF), long(m_time), long(requestedAction(mask)));
}

std::int32_t DragSession::drop(unsigned int mask)
{
    if (DropTargetImplX11* ours = m_peer.ours) {
        if (!ours->core().inDrag())
            return 0;
        // Uses the last point given to dragEnter or dragOver.
        return ours->core().drop(X11Dnd::keyStateOfMask(mask), {m_lastX, m_lastY}, m_allowed);
    }
    if (!m_peer.window)
        return 0;
    // The last position may still be unanswered.
    const auto deadline = std::chrono::steady_clock::now() + kStatusWait;
    // Waits up to kStatusWait in 20 ms steps, dispatching so onEvent can clear the flag.
    while (m_awaitingStatus && std::chrono::steady_clock::now() < deadline)
        m_connection.waitFor([&](const XEvent&) { return !m_awaitingStatus; }, 20ms);
    // A rejected or unanswered last position ends with leave and no drop.
    if (!m_accepted) {
        leave();
        return 0;
    }
    X11Dnd::sendClientMessage(m_connection, m_peer.deliverTo, m_peer.window, m_connection.window(), atom("XdndDrop"), 0,
                              long(m_time), 0, 0);
    const auto finishDeadline = std::chrono::steady_clock::now() + kFinishedWait;
    while (!m_finished && std::chrono::steady_clock::now() < finishDeadline)
        m_connection.waitFor([&](const XEvent&) { return m_finished.has_value(); }, 40ms);
    if (!m_finished)
        return 0;
    // Version 5 and later report the result in XdndFinished (bit 0 accepted, data.l[2] the
    // action); older peers use the last status action.
    if (m_peer.version >= 5)
        return (m_finished->data.l[1] & 1) ? X11Dnd::effectsOfAction(m_connection, Atom(m_finished->data.l[2])) : 0;
    return X11Dnd::effectsOfAction(m_connection, m_statusAction);
}

tDragOutcome DragSession::run(const std::optional<tDragImage>& image)
{
    announce();
    Display* display = m_connection.display();
    // The image is given a callback that invalidates and repaints every SDL window.
    X11DragImage shownImage(m_connection, image, [] {
        SdlWindowImpl::forEach([](SdlWindowImpl& window) {
            window.invalidate();
            window.paint();
        });
    });
    for (;;) {
        // Dispatching first lets onEvent see Escape and peer replies before this turn acts.
        m_connection.dispatchPending();
        if (m_cancelled) {
            leave();
            return {0, true};
        }
        Window root = None, child = None;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
        shownImage.moveTo(x, y);
        // Once no button is held, the drag ends with a drop at the current peer.
        if (!(mask & (Button1Mask | Button2Mask | Button3Mask)))
            return {drop(mask), false};
        const tPeer peer = peerAt(x, y);
        // On a peer change the old peer is left before the new one is entered.
        if (!(peer == m_peer)) {
            leave();
            enter(peer);
        }
        position(x, y, mask);
        // The predicate is never true, so this just paces the loop at about 10 ms.
        m_connection.waitFor([&](const XEvent&) { return false; }, 10ms);
    }
}

} // namespace

tDragOutcome DropSourceImplX11::runDrag(const std::shared_ptr<DataObject>& data, std::int32_t allowedEffects,
                                        const std::optional<tDragImage>& image)
{
    X11Connection* connection = X11Connection::instance();
    // No connection or no data gives the default outcome without a session.
    if (!connection || !data)
        return {};
    DragSession session(*connection, data, allowedEffects);
    const tDragOutcome outcome = session.run(image);
    if (outcome.cancelled)
        return outcome;
    // Only the effect bits of a finished drag are passed on.
    return {outcome.effect & DropEffect::kEffectBits, false};
}

} // namespace VQ::UIA::DETAIL
