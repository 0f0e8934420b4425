#pragma once
// What the platform supplies for the clipboard front.
#include "VQ/UIA/DragDrop/DataObject.h"

#include <memory>

namespace VQ::UIA::DETAIL {

class ClipboardPlatform {
public:
    virtual ~ClipboardPlatform() = default;
    virtual bool put(std::shared_ptr<const DataObject> data) = 0;
    // This process's own offer is answered directly, never through the server.
    virtual std::shared_ptr<const DataObject> contents() = 0;
};

// The display's clipboard; null without a display.
ClipboardPlatform* clipboardPlatform();

} // namespace VQ::UIA::DETAIL
