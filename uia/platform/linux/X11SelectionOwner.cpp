/*
 * Owns selections on our window and answers other clients' requests for them. own claims a
 * selection with the current server time and keeps the offer in m_offers; the handler registered
 * in the constructor routes SelectionRequest, SelectionClear and PropertyNotify events to onEvent.
 * answer always sends a SelectionNotify, with the property set only when convert wrote data.
 * Values over m_chunkSize become an entry in m_transfers, fed one chunk per deletion of the
 * property by the requestor and dropped once finished or idle for kStaleTransfer.
 */
#include "X11SelectionOwner.h"

#include "X11Connection.h"
#include "X11WireFormats.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace VQ::UIA::DETAIL {
namespace {

constexpr std::chrono::seconds kStaleTransfer{5};

} // namespace

// The chunk size is the server's request limit in bytes less 256 for the request's own fields,
// capped at 256 KiB: a limit of 65535 units gives 262140 - 256 = 261884.
X11SelectionOwner::X11SelectionOwner(X11Connection& connection)
    : m_connection(connection),
      m_handler(connection.addHandler([this](XEvent& event) { return onEvent(event); })),
      m_chunkSize(std::min<std::size_t>(std::size_t(XMaxRequestSize(connection.display())) * 4 - 256, 256 * 1024))
{
}

X11SelectionOwner::~X11SelectionOwner() { m_connection.removeHandler(m_handler); }

bool X11SelectionOwner::own(Atom selection, std::shared_ptr<const DataObject> data)
{
    Display* display = m_connection.display();
    const Time now = m_connection.serverTime();
    // The server may keep another owner (for example when our time is older), so ownership is read
    // back rather than assumed.
    XSetSelectionOwner(display, selection, m_connection.window(), now);
    if (XGetSelectionOwner(display, selection) != m_connection.window())
        return false;
    m_offers[selection] = tOffer{std::move(data), now};
    return true;
}

void X11SelectionOwner::release(Atom selection)
{
    // The server owner is cleared only if it is still our window, so a selection another client
    // has since taken is left alone.
    if (m_offers.erase(selection) && XGetSelectionOwner(m_connection.display(), selection) == m_connection.window())
        XSetSelectionOwner(m_connection.display(), selection, None, CurrentTime);
}

Time X11SelectionOwner::ownedSince(Atom selection) const
{
    auto found = m_offers.find(selection);
    return found == m_offers.end() ? CurrentTime : found->second.since;
}

std::shared_ptr<const DataObject> X11SelectionOwner::offer(Atom selection) const
{
    auto found = m_offers.find(selection);
    return found == m_offers.end() ? nullptr : found->second.data;
}

bool X11SelectionOwner::onEvent(XEvent& event)
{
    // Runs on every event, so idle transfers are dropped even when no PropertyNotify arrives for
    // them.
    dropStaleTransfers();
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != m_connection.window() ||
            !m_offers.contains(event.xselectionrequest.selection))
            return false;
        answer(event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != m_connection.window())
            return false;
        // Losing ownership drops the offer; the event is claimed only if the selection was one of
        // ours.
        return m_offers.erase(event.xselectionclear.selection) > 0;
    case PropertyNotify: {
        if (event.xproperty.state != PropertyDelete)
            return false;
        auto found = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const tTransfer& t) {
            return t.requestor == event.xproperty.window && t.property == event.xproperty.atom;
        });
        if (found == m_transfers.end())
            return false;
        sendChunk(*found);
        // sendChunk pushes sent one past the size only after the empty closing chunk. For 600000
        // bytes in 261884-byte chunks: sent goes 261884, 523768, 600000, then 600001 and the entry
        // is erased.
        if (found->sent > found->bytes.size())
            m_transfers.erase(found);
        return true;
    }
    default:
        return false;
    }
}

void X11SelectionOwner::answer(const XSelectionRequestEvent& request)
{
    // Clients before ICCCM 2 name no property: the target stands in.
    const Atom property = request.property == None ? request.target : request.property;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request.display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // A failed conversion still gets a reply, with property None, so the requestor does not wait
    // out its timeout.
    reply.xselection.property = convert(request, property) ? property : None;
    XSendEvent(m_connection.display(), request.requestor, False, NoEventMask, &reply);
    XFlush(m_connection.display());
}

bool X11SelectionOwner::convert(const XSelectionRequestEvent& request, Atom property)
{
    auto found = m_offers.find(request.selection);
    if (found == m_offers.end())
        return false;
    const tOffer& offer = found->second;
    // Requests stamped before our ownership began are refused, since they were meant for an
    // earlier owner.
    if (request.time != CurrentTime && request.time < offer.since)
        return false;
    Display* display = m_connection.display();
    if (request.target == m_connection.atom("TARGETS")) {
        // TARGETS and TIMESTAMP lead the list; they are served here for any offer, and format 32
        // with long values is how Xlib takes atom lists.
        std::vector<long> atoms{long(m_connection.atom("TARGETS")), long(m_connection.atom("TIMESTAMP"))};
        for (Atom target : X11WireFormats::targetsOf(m_connection, *offer.data))
            atoms.push_back(long(target));
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
        return true;
    }
    if (request.target == m_connection.atom("TIMESTAMP")) {
        const long time = long(offer.since);
        XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        return true;
    }
    auto bytes = X11WireFormats::exportFor(m_connection, *offer.data, request.target);
    if (!bytes)
        return false;
    if (bytes->size() <= m_chunkSize) {
        XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace, bytes->data(),
                        int(bytes->size()));
        return true;
    }
    // INCR: announce the size, then one chunk each time the requestor
    // deletes the property.
    XSelectInput(display, request.requestor, PropertyChangeMask);
    const long size = long(bytes->size());
    XChangeProperty(display, request.requestor, property, m_connection.atom("INCR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    m_transfers.push_back(tTransfer{request.requestor, property, request.target, std::move(*bytes), 0,
                                    std::chrono::steady_clock::now()});
    return true;
}

void X11SelectionOwner::sendChunk(tTransfer& transfer)
{
    // The min against the size keeps the count at zero, not wrapping, when a further deletion
    // arrives after the closing chunk was sent.
    const std::size_t count = std::min(m_chunkSize, transfer.bytes.size() - std::min(transfer.sent, transfer.bytes.size()));
    XChangeProperty(m_connection.display(), transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                    transfer.bytes.data() + std::min(transfer.sent, transfer.bytes.size()), int(count));
    XFlush(m_connection.display());
    // The empty chunk that ends the transfer counts one past the end.
    transfer.sent += count == 0 ? 1 : count;
    transfer.lastProgress = std::chrono::steady_clock::now();
}

void X11SelectionOwner::dropStaleTransfers()
{
    const auto now = std::chrono::steady_clock::now();
    // An entry whose last chunk went out more than kStaleTransfer ago is erased with its bytes.
    std::erase_if(m_transfers, [&](const tTransfer& t) { return now - t.lastProgress > kStaleTransfer; });
}

} // namespace VQ::UIA::DETAIL
