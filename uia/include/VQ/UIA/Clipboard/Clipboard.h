#pragma once
// The system clipboard: put up a set of formats, ask whether a format is
// offered, read one. Reading another program's offer waits a bounded time
// and gives nothing when the owner does not answer.
#include "VQ/UIA/DragDrop/ClipBoardFormat.h"
#include "VQ/UIA/DragDrop/DataObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VQ::UIA::Clipboard {

// False when there is no clipboard (no display).
bool put(std::shared_ptr<const DataObject> data);
bool offers(std::uint64_t formatId);
// Fills the format from the clipboard; false when not offered or unreadable.
bool read(ClipBoardFormat& format);

bool putText(const std::string& utf8);
std::optional<std::string> text();
bool putFileList(const std::vector<std::string>& utf8Paths);
std::optional<std::vector<std::string>> fileList();

} // namespace VQ::UIA::Clipboard
