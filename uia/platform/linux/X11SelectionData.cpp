/*
 * Presents another client's selection as a DataObject. The target list is fetched on first need,
 * unless the constructor was given one, and every later call reuses it. Each format id is
 * converted once through X11WireFormats::importFor, with convert as the reader, and the result,
 * including a failure, is cached in m_read, so later calls never ask the owner again for that id.
 */
#include "X11SelectionData.h"

#include "X11Connection.h"
#include "X11Selection.h"
#include "X11WireFormats.h"

#include <X11/Xatom.h>

namespace VQ::UIA::DETAIL {

X11SelectionData::X11SelectionData(X11Connection& connection, Atom selection, Time time,
                                   std::optional<std::vector<Atom>> targets)
    : m_connection(connection), m_selection(selection), m_time(time), m_targets(std::move(targets))
{
}

const std::vector<Atom>& X11SelectionData::targets() const
{
    if (!m_targets) {
        // Emplaced before asking, so a failed or non-atom answer leaves an empty list cached and
        // is not retried.
        m_targets.emplace();
        auto value = X11Selection::convert(m_connection, m_selection, m_connection.atom("TARGETS"), m_time);
        if (value && value->format == 32)
            for (unsigned long item : value->items)
                m_targets->push_back(static_cast<Atom>(item));
    }
    return *m_targets;
}

std::vector<std::uint64_t> X11SelectionData::formats() const
{
    return X11WireFormats::formatsOf(m_connection, targets());
}

std::optional<ByteBlock> X11SelectionData::data(std::uint64_t formatId) const
{
    if (auto done = m_read.find(formatId); done != m_read.end())
        return done->second;
    const auto read = [&](Atom target, Atom& type) -> std::optional<ByteBlock> {
        auto value = X11Selection::convert(m_connection, m_selection, target, m_time);
        // Only format-8 answers count as data; any other format makes that target unreadable.
        if (!value || value->format != 8)
            return std::nullopt;
        type = value->type;
        return std::move(value->bytes);
    };
    auto block = X11WireFormats::importFor(m_connection, formatId, targets(), read);
    // A failed read is stored too, so a later setTime does not make the same id be asked for
    // again.
    m_read.emplace(formatId, block);
    return block;
}

} // namespace VQ::UIA::DETAIL
