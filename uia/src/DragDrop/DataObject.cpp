/*
 * offers scans the list from formats(). internalSourceWindow reads the source window word from the
 * first internal-format block that imports successfully.
 */
#include "VQ/UIA/DragDrop/DataObject.h"

#include "VQ/UIA/DragDrop/InternalClipBoardFormat.h"
#include "VQ/UIA/DragDrop/InternalFormatNames.h"

#include <algorithm>

namespace VQ::UIA {

bool DataObject::offers(std::uint64_t formatId) const
{
    const std::vector<std::uint64_t> all = formats();
    return std::find(all.begin(), all.end(), formatId) != all.end();
}

std::optional<std::uintptr_t> DataObject::internalSourceWindow() const
{
    // A foreign object never reports a source window.
    if (isForeign())
        return std::nullopt;
    for (std::uint64_t id : formats()) {
        if (!InternalFormatNames::isInternalId(id))
            continue;
        InternalClipBoardFormat format("");
        // A block that is missing or fails to import is skipped, and the next internal id is
        // tried.
        if (auto block = data(id); block && format.importFrom(*block))
            return format.windowWord();
    }
    return std::nullopt;
}

} // namespace VQ::UIA
