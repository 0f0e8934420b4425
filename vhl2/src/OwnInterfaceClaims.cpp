/*
 * Counts, per bus location and interface number, the openings of this process that hold a claim,
 * in one map that each function reads under one mutex. Adding increments, and removing decrements
 * and erases the entry at zero, so held is true only while a count is positive.
 */
#include "src/OwnInterfaceClaims.h"

#include <map>
#include <mutex>
#include <utility>

namespace VQ::VHL2::OwnInterfaceClaims {

namespace {

using tKey = std::pair<std::string, std::uint8_t>;

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<tKey, int>& registry()
{
    static std::map<tKey, int> claims;
    return claims;
}

} // namespace

void add(const std::string& location, std::uint8_t interfaceNumber)
{
    std::lock_guard lock(registryMutex());
    ++registry()[{location, interfaceNumber}];
}

void remove(const std::string& location, std::uint8_t interfaceNumber)
{
    std::lock_guard lock(registryMutex());
    const auto found = registry().find({location, interfaceNumber});
    // A remove with no entry for the key is ignored, so an unmatched remove changes nothing.
    if (found != registry().end() && --found->second <= 0)
        registry().erase(found);
}

bool held(const std::string& location, std::uint8_t interfaceNumber)
{
    std::lock_guard lock(registryMutex());
    return registry().contains({location, interfaceNumber});
}

} // namespace VQ::VHL2::OwnInterfaceClaims
