#pragma once
// Another client's offer on a selection, as a data object: the target list
// is asked once, each format converted when first read.
#include "VQ/UIA/DragDrop/DataObject.h"

#include <X11/Xlib.h>

#include <map>
#include <optional>
#include <vector>

namespace VQ::UIA::DETAIL {

class X11Connection;

class X11SelectionData final : public DataObject {
public:
    // With the targets known already (XDND's type list), none is asked.
    X11SelectionData(X11Connection& connection, Atom selection, Time time,
                     std::optional<std::vector<Atom>> targets = std::nullopt);

    std::vector<std::uint64_t> formats() const override;
    std::optional<ByteBlock> data(std::uint64_t formatId) const override;
    bool isForeign() const override { return true; }

    void setTime(Time time) { m_time = time; }

private:
    const std::vector<Atom>& targets() const;

    X11Connection& m_connection;
    Atom m_selection;
    Time m_time;
    mutable std::optional<std::vector<Atom>> m_targets;
    mutable std::map<std::uint64_t, std::optional<ByteBlock>> m_read;
};

} // namespace VQ::UIA::DETAIL
