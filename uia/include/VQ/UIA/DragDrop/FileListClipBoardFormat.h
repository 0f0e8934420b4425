#pragma once
// A list of paths in the file-drop structure:
//   0  uint32 offset of the list (20)    4  int32 x, y of the drop point (0)
//   12 uint32 non-client flag (0)        16 uint32 wide flag (1)
//   20 each path zero-terminated, then one more zero unit.
// Import bounds every read by the block: a list whose offset or names run
// past the end is refused.
#include "VQ/UIA/DragDrop/ClipBoardFormat.h"

#include <string>
#include <vector>

namespace VQ::UIA {

class FileListClipBoardFormat : public ClipBoardFormat {
public:
    static constexpr std::size_t kHeaderSize = 20;

    FileListClipBoardFormat();
    explicit FileListClipBoardFormat(std::vector<std::u16string> paths);

    bool importFrom(const ByteBlock& medium) override;
    bool isFileList() const override { return true; }
    bool setFromBytes(const std::uint8_t* bytes, std::size_t byteCount) override;
    void writeBytes(std::uint8_t* destination) const override;
    std::size_t byteSize() const override;

    const std::vector<std::u16string>& paths() const { return m_paths; }
    void setPaths(std::vector<std::u16string> paths) { m_paths = std::move(paths); }
    // Narrow names that were not UTF-8 and were left out on import.
    std::size_t droppedNames() const { return m_droppedNames; }

private:
    std::vector<std::u16string> m_paths;
    std::size_t m_droppedNames = 0;
};

} // namespace VQ::UIA
