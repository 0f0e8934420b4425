#pragma once
// Serves our offers on the selections we own (CLIPBOARD, XdndSelection):
// TARGETS, TIMESTAMP and each format, large ones in INCR chunks. A requestor
// that stops reading or vanishes is given up after a while.
#include "VQ/UIA/DragDrop/DataObject.h"

#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace VQ::UIA::DETAIL {

class X11Connection;

class X11SelectionOwner {
public:
    explicit X11SelectionOwner(X11Connection& connection);
    ~X11SelectionOwner();
    X11SelectionOwner(const X11SelectionOwner&) = delete;
    X11SelectionOwner& operator=(const X11SelectionOwner&) = delete;

    // False when the server gave the selection to someone else.
    bool own(Atom selection, std::shared_ptr<const DataObject> data);
    void release(Atom selection);
    // Our offer while we still own the selection; null otherwise.
    std::shared_ptr<const DataObject> offer(Atom selection) const;

    Time ownedSince(Atom selection) const;
    std::size_t chunkSize() const { return m_chunkSize; }

private:
    struct tTransfer {
        Window requestor;
        Atom property;
        Atom type;
        ByteBlock bytes;
        std::size_t sent = 0;
        std::chrono::steady_clock::time_point lastProgress;
    };
    struct tOffer {
        std::shared_ptr<const DataObject> data;
        Time since;
    };

    bool onEvent(XEvent& event);
    void answer(const XSelectionRequestEvent& request);
    bool convert(const XSelectionRequestEvent& request, Atom property);
    void sendChunk(tTransfer& transfer);
    void dropStaleTransfers();

    X11Connection& m_connection;
    int m_handler;
    std::size_t m_chunkSize;
    std::map<Atom, tOffer> m_offers;
    std::vector<tTransfer> m_transfers;
};

} // namespace VQ::UIA::DETAIL
