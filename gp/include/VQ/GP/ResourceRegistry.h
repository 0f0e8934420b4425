#pragma once
// The process-wide registry of in-memory resources: on this platform the
// program's embedded resources live here (filled once at start-up from data
// the build generates), keyed by type and name or by type and numeric id.
// Types and names match without regard to case.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace VQ::GP {

class ResourceRegistry {
public:
    using tBytes = std::span<const std::uint8_t>;

    static ResourceRegistry& instance();

    // A later entry under the same key replaces the earlier one.
    void add(std::string_view type, std::string_view name, const void* data, std::size_t size);
    void add(std::string_view type, std::uint32_t id, const void* data, std::size_t size);

    std::optional<tBytes> find(std::string_view type, std::string_view name) const;
    std::optional<tBytes> find(std::string_view type, std::uint32_t id) const;

    void clear();

private:
    using tKey = std::pair<std::string, std::variant<std::string, std::uint32_t>>;

    mutable std::mutex m_mutex;
    std::map<tKey, tBytes> m_entries;
};

} // namespace VQ::GP
