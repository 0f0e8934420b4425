/*
 * Lets native windows of this process accept XDND drops. Creating a target marks the window as
 * XdndAware and names the connection's own window as its XdndProxy. It also records the target in
 * a map so an in-process drag can find it through forWindow. A foreign drag then arrives through
 * onEvent as enter, repeated positions, and a drop or leave. Each position is answered with
 * XdndStatus and each drop with XdndFinished. DropTargetCore gets dragEnter on the first position,
 * dragOver afterwards, and drop or dragLeave at the end; endDrag resets the state.
 */
#include "DropTargetImplX11.h"

#include "X11Connection.h"
#include "X11Dnd.h"
#include "X11Selection.h"
#include "X11SelectionData.h"

#include "VQ/UIA/DragDrop/DropEffect.h"

#include <X11/Xatom.h>

#include <map>

namespace VQ::UIA::DETAIL {
namespace {

// A function-local map from native window to target; entries are added in the constructor and
// erased in the destructor.
std::map<Window, DropTargetImplX11*>& targets()
{
    static std::map<Window, DropTargetImplX11*> all;
    return all;
}

} // namespace

std::unique_ptr<DropTargetImplX11> DropTargetImplX11::create(WindowImpl& window, Window nativeWindow)
{
    X11Connection* connection = X11Connection::instance();
    if (!connection || nativeWindow == None)
        return nullptr;
    return std::unique_ptr<DropTargetImplX11>(new DropTargetImplX11(*connection, window, nativeWindow));
}

DropTargetImplX11* DropTargetImplX11::forWindow(Window nativeWindow)
{
    auto found = targets().find(nativeWindow);
    return found == targets().end() ? nullptr : found->second;
}

DropTargetImplX11::DropTargetImplX11(X11Connection& connection, WindowImpl& window, Window nativeWindow)
    : m_connection(connection),
      m_host(window),
      m_core(m_host),
      m_native(nativeWindow),
      m_handler(connection.addHandler([this](XEvent& event) { return onEvent(event); }))
{
    Display* display = connection.display();
    // Held as long because Xlib reads format-32 property data as an array of long.
    const long version = X11Dnd::kVersion;
    const Window proxy = connection.window();
    connection.checked([&] {
        XChangeProperty(display, nativeWindow, connection.atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        XChangeProperty(display, nativeWindow, connection.atom("XdndProxy"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&proxy), 1);
        // Peers look for both properties on the proxy too.
        XChangeProperty(display, proxy, connection.atom("XdndProxy"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&proxy), 1);
        XChangeProperty(display, proxy, connection.atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    });
    // Registered only after the properties are set.
    targets()[nativeWindow] = this;
}

DropTargetImplX11::~DropTargetImplX11()
{
    targets().erase(m_native);
    m_connection.removeHandler(m_handler);
    // A drag still in progress ends with dragLeave so the core is not left inside it.
    if (m_core.inDrag())
        m_core.dragLeave();
}

bool DropTargetImplX11::onEvent(XEvent& event)
{
    // DestroyNotify arrives because onEnter selected StructureNotify on the source. Returning
    // false lets other handlers see it too.
    if (event.type == DestroyNotify && m_source != None && event.xdestroywindow.window == m_source) {
        endDrag(); // the source went away mid-drag
        return false;
    }
    if (event.type != ClientMessage || event.xclient.window != m_native)
        return false;
    const XClientMessageEvent& message = event.xclient;
    const Atom type = message.message_type;
    if (type == m_connection.atom("XdndEnter"))
        onEnter(message);
    else if (type == m_connection.atom("XdndPosition"))
        onPosition(message);
    else if (type == m_connection.atom("XdndLeave")) {
        // A leave from a window other than the current source is consumed and ignored.
        if (Window(message.data.l[0]) == m_source)
            endDrag();
    } else if (type == m_connection.atom("XdndDrop"))
        onDrop(message);
    else
        return false;
    return true;
}

void DropTargetImplX11::onEnter(const XClientMessageEvent& message)
{
    // Any earlier drag is ended first, so a second enter replaces it.
    endDrag();
    // The source's protocol version is in the top byte; below 3 the enter is ignored.
    const long version = (message.data.l[1] >> 24) & 0xFF;
    if (version < 3)
        return;
    m_source = Window(message.data.l[0]);
    std::vector<Atom> types;
    // Bit 0 means the types are in the source's XdndTypeList; otherwise up to three are in
    // data.l[2..4], with zeros skipped.
    if (message.data.l[1] & 1) {
        std::optional<tSelectionValue> list;
        m_connection.checked([&] {
            list = X11Selection::takeProperty(m_connection, m_source, m_connection.atom("XdndTypeList"), false);
        });
        if (list)
            for (unsigned long item : list->items)
                types.push_back(Atom(item));
    } else {
        for (int i = 2; i < 5; ++i)
            if (message.data.l[i])
                types.push_back(Atom(message.data.l[i]));
    }
    // A source that vanishes mid-drag must not leave us in the drag.
    const bool watched = m_connection.checked(
        [&] { XSelectInput(m_connection.display(), m_source, StructureNotifyMask); });
    // A source that cannot be watched is not taken. m_data stays null, so later positions are
    // refused.
    if (!watched) {
        m_source = None;
        return;
    }
    m_data = std::make_shared<X11SelectionData>(m_connection, m_connection.atom("XdndSelection"), CurrentTime,
                                                std::move(types));
}

void DropTargetImplX11::onPosition(const XClientMessageEvent& message)
{
    const Window source = Window(message.data.l[0]);
    if (source != m_source || !m_data) {
        // Flags 2 with no action answers "not accepted" to an unknown source.
        X11Dnd::sendClientMessage(m_connection, source, source, m_native, m_connection.atom("XdndStatus"), 2, 0, 0, None);
        return;
    }
    // x is in the high 16 bits and y in the low 16: 0x00640032 gives (100, 50).
    m_lastPoint = {std::int32_t((message.data.l[2] >> 16) & 0xFFFF), std::int32_t(message.data.l[2] & 0xFFFF)};
    m_data->setTime(Time(message.data.l[3]));
    const Atom requested = Atom(message.data.l[4]);
    m_allowed = X11Dnd::allowedEffects(m_connection, source, requested);
    // The first accepted position enters the core; later ones update it.
    const std::int32_t effect = m_entered ? m_core.dragOver(keyState(), m_lastPoint, m_allowed)
                                          : m_core.dragEnter(m_data, keyState(), m_lastPoint, m_allowed);
    m_entered = true;
    const Atom action = X11Dnd::actionOfEffect(m_connection, effect & DropEffect::kEffectBits, requested);
    // Bit 1: keep sending positions, also where the answer stays the same.
    X11Dnd::sendClientMessage(m_connection, source, source, m_native, m_connection.atom("XdndStatus"),
                              (action != None ? 1 : 0) | 2, 0, 0, long(action));
}

void DropTargetImplX11::onDrop(const XClientMessageEvent& message)
{
    const Window source = Window(message.data.l[0]);
    std::int32_t effect = 0;
    // The core sees the drop only after an accepted enter; otherwise the effect stays 0.
    if (source == m_source && m_data && m_entered) {
        m_data->setTime(Time(message.data.l[2]));
        effect = m_core.drop(keyState(), m_lastPoint, m_allowed) & DropEffect::kEffectBits;
        m_entered = false;
    }
    // Bit 0 of the finished flags is set only when the effect maps to an action.
    const Atom action = X11Dnd::actionOfEffect(m_connection, effect, None);
    // Every drop is answered, taken or not.
    X11Dnd::sendClientMessage(m_connection, source, source, m_native, m_connection.atom("XdndFinished"),
                              action != None ? 1 : 0, long(action), 0, 0);
    endDrag();
}

void DropTargetImplX11::endDrag()
{
    if (m_entered)
        m_core.dragLeave();
    if (m_source != None)
        m_connection.checked([&] { XSelectInput(m_connection.display(), m_source, NoEventMask); });
    m_entered = false;
    m_source = None;
    m_data.reset();
}

// Modifier state is read from the server's pointer query, since these messages carry none.
std::uint32_t DropTargetImplX11::keyState()
{
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(m_connection.display(), DefaultRootWindow(m_connection.display()), &root, &child, &rootX, &rootY,
                  &x, &y, &mask);
    return X11Dnd::keyStateOfMask(mask);
}

} // namespace VQ::UIA::DETAIL
