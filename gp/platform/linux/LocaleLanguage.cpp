/*
 * Derives language ids from the locale variables in precedence order: LC_ALL, then the category
 * variable, then LANG. The first non-empty one goes to languageIdFromLocaleName, and an empty name
 * is passed when none is set.
 */
#include "VQ/GP/Language.h"

#include <cstdlib>
#include <initializer_list>

namespace VQ::GP {

namespace {

std::uint16_t languageFromEnvironment(std::initializer_list<const char*> variables)
{
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        if (value && *value)
            return languageIdFromLocaleName(value);
    }
    return languageIdFromLocaleName("");
}

} // namespace

std::uint16_t userInterfaceLanguageId()
{
    return languageFromEnvironment({"LC_ALL", "LC_MESSAGES", "LANG"});
}

std::uint16_t localeLanguageId()
{
    return languageFromEnvironment({"LC_ALL", "LC_CTYPE", "LANG"});
}

} // namespace VQ::GP
