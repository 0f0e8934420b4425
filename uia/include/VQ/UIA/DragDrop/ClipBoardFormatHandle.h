#pragma once
// A 16-bit clipboard format id chosen from a format name. The two standard
// names map to the fixed ids 13 and 15; every other name gets an id of this
// process's own registry from 0xC000 on, the same name always the same id.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VQ::UIA {

namespace ClipBoardFormatName {
inline constexpr const char* kUnicodeText = "velmora.unicodetext";
inline constexpr const char* kFileList = "velmora.filelist";
} // namespace ClipBoardFormatName

namespace ClipBoardFormatId {
inline constexpr std::uint16_t kUnicodeText = 13;
inline constexpr std::uint16_t kFileList = 15;
inline constexpr std::uint16_t kFirstRegistered = 0xC000;
} // namespace ClipBoardFormatId

class ClipBoardFormatHandle {
public:
    explicit ClipBoardFormatHandle(const std::string& name);

    // 0 when the registry is full.
    std::uint16_t id() const { return m_id; }
    bool valid() const { return m_id != 0; }

    // The name an id was made from; none for ids nobody registered.
    static std::optional<std::string> nameOf(std::uint16_t id);
    // The names registered so far, in id order from 0xC000.
    static std::vector<std::string> registeredNames();

private:
    std::uint16_t m_id;
};

} // namespace VQ::UIA
