/*
 * Maps format names to 16-bit ids. The two built-in names get fixed ids. Any other name is
 * registered on first use in a mutex-guarded registry and gets the next id from kFirstRegistered
 * upward; nameOf maps ids back to names. No id is ever released, so a name keeps its id for the
 * life of the process.
 */
#include "VQ/UIA/DragDrop/ClipBoardFormatHandle.h"

#include <map>
#include <mutex>
#include <vector>

namespace VQ::UIA {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::uint16_t> ids;
    std::vector<std::string> names; // index: id - kFirstRegistered
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::uint16_t registeredId(const std::string& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto found = r.ids.find(name); found != r.ids.end())
        return found->second;
    const std::size_t next = ClipBoardFormatId::kFirstRegistered + r.names.size();
    // Once the next id would pass 0xFFFF, this returns 0 and does not store the name, so later
    // requests for it also get 0.
    if (next > 0xFFFF)
        return 0;
    r.names.push_back(name);
    r.ids.emplace(name, static_cast<std::uint16_t>(next));
    return static_cast<std::uint16_t>(next);
}

} // namespace

ClipBoardFormatHandle::ClipBoardFormatHandle(const std::string& name)
{
    if (name == ClipBoardFormatName::kUnicodeText)
        m_id = ClipBoardFormatId::kUnicodeText;
    else if (name == ClipBoardFormatName::kFileList)
        m_id = ClipBoardFormatId::kFileList;
    else
        m_id = registeredId(name);
}

std::optional<std::string> ClipBoardFormatHandle::nameOf(std::uint16_t id)
{
    if (id == ClipBoardFormatId::kUnicodeText)
        return ClipBoardFormatName::kUnicodeText;
    if (id == ClipBoardFormatId::kFileList)
        return ClipBoardFormatName::kFileList;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Ids below kFirstRegistered, or not yet handed out, give nullopt.
    if (id < ClipBoardFormatId::kFirstRegistered || std::size_t(id - ClipBoardFormatId::kFirstRegistered) >= r.names.size())
        return std::nullopt;
    return r.names[id - ClipBoardFormatId::kFirstRegistered];
}

std::vector<std::string> ClipBoardFormatHandle::registeredNames()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.names;
}

} // namespace VQ::UIA
