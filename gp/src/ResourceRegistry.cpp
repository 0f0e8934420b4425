/*
 * Process-wide registry of resource bytes keyed by type and either a name or a numeric id, all
 * under one mutex. Type and name are folded to lower case on both add and find, so lookups ignore
 * ASCII case. Adding under an existing key replaces the earlier entry.
 */
#include "VQ/GP/ResourceRegistry.h"

#include <cctype>

namespace VQ::GP {

namespace {

std::string folded(std::string_view text)
{
    std::string result(text);
    // Each byte goes through std::tolower as unsigned char, which avoids passing negative values
    // for high bytes.
    for (char& c : result)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

} // namespace

ResourceRegistry& ResourceRegistry::instance()
{
    static ResourceRegistry registry;
    return registry;
}

void ResourceRegistry::add(std::string_view type, std::string_view name, const void* data, std::size_t size)
{
    std::lock_guard lock(m_mutex);
    // For example, adding type "WAVE" and name "Click" stores the key ("wave", "click"), which a
    // later find("wave", "CLICK") matches.
    m_entries[{folded(type), folded(name)}] = tBytes(static_cast<const std::uint8_t*>(data), size);
}

void ResourceRegistry::add(std::string_view type, std::uint32_t id, const void* data, std::size_t size)
{
    std::lock_guard lock(m_mutex);
    m_entries[{folded(type), id}] = tBytes(static_cast<const std::uint8_t*>(data), size);
}

std::optional<ResourceRegistry::tBytes> ResourceRegistry::find(std::string_view type, std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find({folded(type), folded(name)});
    // An absent key gives nullopt; callers must check before using the bytes.
    return it == m_entries.end() ? std::nullopt : std::optional(it->second);
}

std::optional<ResourceRegistry::tBytes> ResourceRegistry::find(std::string_view type, std::uint32_t id) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find({folded(type), id});
    return it == m_entries.end() ? std::nullopt : std::optional(it->second);
}

void ResourceRegistry::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace VQ::GP
