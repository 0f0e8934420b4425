/*
 * Gives each format name a process-wide id above kBase, a fixed value hashed from a constant
 * string. Ids follow the order in which names are first asked for: the first name gets kBase + 1,
 * the second kBase + 2. isInternalId accepts only ids handed out so far, and one mutex guards the
 * map for both calls.
 */
#include "VQ/UIA/DragDrop/InternalFormatNames.h"

#include <map>
#include <mutex>
#include <string_view>

namespace VQ::UIA::InternalFormatNames {
namespace {

constexpr std::uint64_t fnv1a64(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

constexpr std::uint64_t kBase = fnv1a64("VQ::UIA internal clipboard formats");

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::uint64_t> ids;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

std::uint64_t base() { return kBase; }

std::uint64_t idOf(const std::string& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto [at, added] = r.ids.emplace(name, 0);
    // A repeated name keeps its first id; using the size after insertion makes the ids
    // consecutive.
    if (added)
        at->second = kBase + r.ids.size();
    return at->second;
}

bool isInternalId(std::uint64_t id)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return id > kBase && id - kBase <= r.ids.size();
}

} // namespace VQ::UIA::InternalFormatNames
