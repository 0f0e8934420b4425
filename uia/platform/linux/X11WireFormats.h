#pragma once
// Our formats as X selection targets: text as UTF8_STRING and
// text/plain;charset=utf-8 (STRING read as Latin-1), file lists as
// text/uri-list, registered names as the atom of that name with the raw
// bytes. In-process object references never leave the process.
#include "VQ/UIA/DragDrop/DataObject.h"

#include <X11/Xlib.h>

#include <functional>
#include <optional>
#include <vector>

namespace VQ::UIA::DETAIL {

class X11Connection;

namespace X11WireFormats {

// The targets an offer of ours lists, without TARGETS and TIMESTAMP.
std::vector<Atom> targetsOf(X11Connection& connection, const DataObject& data);
// The bytes for a target; none when the data has no such format.
std::optional<ByteBlock> exportFor(X11Connection& connection, const DataObject& data, Atom target);
// Our format ids behind a peer's target list.
std::vector<std::uint64_t> formatsOf(X11Connection& connection, const std::vector<Atom>& targets);

// Reads one target of the peer's offer as raw wire bytes.
using WireReader = std::function<std::optional<ByteBlock>(Atom target, Atom& type)>;
// Our format's block, read through the best target the peer lists.
std::optional<ByteBlock> importFor(X11Connection& connection, std::uint64_t formatId,
                                   const std::vector<Atom>& targets, const WireReader& read);

} // namespace X11WireFormats
} // namespace VQ::UIA::DETAIL
