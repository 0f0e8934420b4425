/*
 * Reads another client's selection into memory. convert asks the owner for one target through a
 * fixed property on our window, waits a bounded time for the SelectionNotify, and takes the
 * property with takeProperty. When the answer's type is INCR, readIncrementally collects the
 * chunks that follow. takeProperty reads in pieces, moving its offset until the server reports
 * nothing left, and append keeps format-32 values as items and every other format as bytes. Each
 * path returns none on a read error, a missing answer or a total over kMaxBytes.
 */
#include "X11Selection.h"

#include "X11Connection.h"

#include "VQ/GP/Report.h"

#include <X11/Xatom.h>

namespace VQ::UIA::DETAIL::X11Selection {
namespace {

// XGetWindowProperty counts in 32-bit units.
constexpr long kReadUnits = 1L << 20;

// Stores one piece and reports whether the running total is still within kMaxBytes; format-32
// values come from Xlib as unsigned long but are counted at 4 bytes each, as on the wire.
bool append(tSelectionValue& value, int format, const unsigned char* data, unsigned long count)
{
    if (format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        value.items.insert(value.items.end(), items, items + count);
        return value.items.size() * 4 <= kMaxBytes;
    }
    // Formats 8 and 16 both land in bytes: a format-16 piece of count 10 adds 20 bytes.
    const std::size_t bytes = count * std::size_t(format / 8);
    value.bytes.insert(value.bytes.end(), data, data + bytes);
    return value.bytes.size() <= kMaxBytes;
}

} // namespace

std::optional<tSelectionValue> takeProperty(X11Connection& connection, Window window, Atom property, bool remove)
{
    tSelectionValue value;
    long offset = 0;
    for (;;) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(connection.display(), window, property, offset, kReadUnits, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) != Success)
            return std::nullopt;
        // A missing property is not an error: the caller gets an empty value of type None and
        // decides whether to wait.
        if (type == None) {
            if (data)
                XFree(data);
            return value; // type None: not there (yet)
        }
        value.type = type;
        value.format = format;
        const bool fits = append(value, format, data, count);
        if (data)
            XFree(data);
        // The property is still deleted when refusing, so a chunked sender sees the deletion as
        // usual instead of stalling on a full property.
        if (!fits) {
            GP::report(1, "selection: an offer over %zu bytes refused\n", kMaxBytes);
            if (remove)
                XDeleteProperty(connection.display(), window, property);
            return std::nullopt;
        }
        if (after == 0)
            break;
        // Offsets are in 32-bit units: a full format-8 piece of 4194304 bytes advances the offset
        // by 1048576, exactly kReadUnits.
        offset += static_cast<long>(count * std::size_t(format / 8) / 4);
    }
    if (remove) {
        XDeleteProperty(connection.display(), window, property);
        XFlush(connection.display());
    }
    return value;
}

// Each chunk is taken and deleted by takeProperty, and that deletion tells the owner to write the
// next one; an empty chunk ends the transfer.
std::optional<tSelectionValue> readIncrementally(X11Connection& connection, Atom property)
{
    tSelectionValue whole;
    const Window window = connection.window();
    for (;;) {
        // Only a new value on our property counts; the deletions we cause ourselves also raise
        // PropertyNotify and are ignored here.
        auto event = connection.waitFor(
            [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property &&
                       e.xproperty.state == PropertyNewValue;
            },
            kChunkWait);
        if (!event) {
            GP::report(1, "selection: the owner stopped sending\n");
            return std::nullopt;
        }
        auto chunk = takeProperty(connection, window, property);
        if (!chunk)
            return std::nullopt;
        if (chunk->type == None)
            continue; // a notice from before the transfer started
        if (chunk->bytes.empty() && chunk->items.empty())
            return whole;
        whole.type = chunk->type;
        whole.format = chunk->format;
        whole.bytes.insert(whole.bytes.end(), chunk->bytes.begin(), chunk->bytes.end());
        whole.items.insert(whole.items.end(), chunk->items.begin(), chunk->items.end());
        // The limit is checked on the accumulated total, since each chunk alone passed
        // takeProperty's own check.
        if (whole.bytes.size() + whole.items.size() * 4 > kMaxBytes) {
            GP::report(1, "selection: an offer over %zu bytes refused\n", kMaxBytes);
            return std::nullopt;
        }
    }
}

std::optional<tSelectionValue> convert(X11Connection& connection, Atom selection, Atom target, Time time)
{
    Display* display = connection.display();
    const Window window = connection.window();
    const Atom property = connection.atom("VQ_SELECTION");
    // Clearing the property first keeps a value left from an earlier conversion from being taken
    // as this answer.
    XDeleteProperty(display, window, property);
    XConvertSelection(display, selection, target, property, window, time);
    XFlush(display);
    auto answer = connection.waitFor(
        [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == window && e.xselection.selection == selection;
        },
        kAnswerWait);
    // A reply with property None is the owner's refusal of the target.
    if (!answer || answer->xselection.property == None)
        return std::nullopt;
    auto value = takeProperty(connection, window, property);
    if (!value || value->type == None)
        return std::nullopt;
    // The INCR property holds only the announced size; takeProperty has already deleted it, which
    // lets the owner start sending chunks.
    if (value->type == connection.atom("INCR"))
        return readIncrementally(connection, property);
    return value;
}

} // namespace VQ::UIA::DETAIL::X11Selection
