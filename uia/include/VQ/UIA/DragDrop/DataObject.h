#pragma once
// What a drag or the clipboard carries: a set of formats, each readable as a
// byte block. Objects built by this process are direct; those standing for
// another program's offer are foreign and never carry in-process objects.
#include "VQ/UIA/DragDrop/ByteBlock.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace VQ::UIA {

class DataObject {
public:
    virtual ~DataObject() = default;
    // 16-bit clipboard format ids and internal format ids.
    virtual std::vector<std::uint64_t> formats() const = 0;
    virtual bool offers(std::uint64_t formatId) const;
    // The format's bytes; none when it is not offered or could not be had.
    virtual std::optional<ByteBlock> data(std::uint64_t formatId) const = 0;
    virtual bool isForeign() const { return false; }

    // The window word of the first in-process object format, when this
    // process's own data carries one.
    std::optional<std::uintptr_t> internalSourceWindow() const;
};

} // namespace VQ::UIA
