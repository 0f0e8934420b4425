// The clipboard on X: the CLIPBOARD selection, owned by our own connection.
#include "X11Connection.h"
#include "X11SelectionData.h"
#include "X11SelectionOwner.h"

#include "src/Clipboard/ClipboardPlatform.h"

namespace VQ::UIA::DETAIL {
namespace {

// Every call to put() or contents() uses the CLIPBOARD atom, which the connection interns once and
// then serves from its cache.
class X11Clipboard final : public ClipboardPlatform {
public:
    explicit X11Clipboard(X11Connection& connection) : m_connection(connection), m_owner(connection) {}

    bool put(std::shared_ptr<const DataObject> data) override
    {
        return m_owner.own(clipboard(), std::move(data));
    }

    // Our own offer wins. Otherwise, when another client owns CLIPBOARD, this returns a reader
    // bound to that selection and a fresh server time stamp. When no one owns it, the result is
    // null.
    std::shared_ptr<const DataObject> contents() override
    {
        m_connection.dispatchPending(); // a SelectionClear may be waiting
        if (auto ours = m_owner.offer(clipboard()))
            return ours;
        if (XGetSelectionOwner(m_connection.display(), clipboard()) == None)
            return nullptr;
        return std::make_shared<X11SelectionData>(m_connection, clipboard(), m_connection.serverTime());
    }

private:
    Atom clipboard() { return m_connection.atom("CLIPBOARD"); }

    X11Connection& m_connection;
    X11SelectionOwner m_owner;
};

} // namespace

std::unique_ptr<ClipboardPlatform> makeX11Clipboard(X11Connection& connection)
{
    return std::make_unique<X11Clipboard>(connection);
}

ClipboardPlatform* clipboardPlatform()
{
    // The connection opens on the first call; without a display there is no clipboard and callers
    // get null.
    X11Connection* connection = X11Connection::instance();
    return connection ? &connection->clipboard() : nullptr;
}

} // namespace VQ::UIA::DETAIL
