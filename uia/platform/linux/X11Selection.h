#pragma once
// Reading a selection another client owns (ICCCM): one conversion, answered
// at once or in INCR chunks, each wait bounded.
#include "VQ/UIA/DragDrop/ByteBlock.h"

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <vector>

namespace VQ::UIA::DETAIL {

class X11Connection;

struct tSelectionValue {
    Atom type = None;
    int format = 8;
    ByteBlock bytes;                   // format 8
    std::vector<unsigned long> items;  // format 32
};

namespace X11Selection {

// Larger offers are refused, so that a peer cannot make us hold any amount.
inline constexpr std::size_t kMaxBytes = 64u << 20;
inline constexpr std::chrono::milliseconds kAnswerWait{1000};
inline constexpr std::chrono::milliseconds kChunkWait{2000};

std::optional<tSelectionValue> convert(X11Connection& connection, Atom selection, Atom target, Time time);

// The whole property, deleted after reading unless asked not to; type None when it is not
// there, none when it cannot be read or is too big.
std::optional<tSelectionValue> takeProperty(X11Connection& connection, Window window, Atom property,
                                            bool remove = true);

} // namespace X11Selection
} // namespace VQ::UIA::DETAIL
