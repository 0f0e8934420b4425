/*
 * Each set first records the variable's earlier value, or that it was unset, then applies the new
 * one. The destructor replays the records newest first, so a variable set twice in one scope ends
 * at the value it had before the first set. Copying is deleted so the restore happens once.
 */
#pragma once
// Sets or unsets environment variables for one test and restores them after.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VQ::GP::testing_support {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // A nullopt value unsets the variable.
    void set(const char* name, std::optional<std::string> value)
    {
        // The earlier value is copied into a std::string at once, since a later setenv may
        // invalidate the pointer getenv returned.
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        apply(name, value);
    }

    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            apply(it->first.c_str(), it->second);
    }

private:
    static void apply(const char* name, const std::optional<std::string>& value)
    {
        // The third setenv argument, 1, replaces an existing value.
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    // Variable name with its earlier value; nullopt means it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace VQ::GP::testing_support
