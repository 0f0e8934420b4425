#pragma once
// Language identifiers (the platform-neutral 16-bit form: primary language in
// the low 10 bits, sub-language above) and the product language index.
#include <cstdint>
#include <string_view>

namespace VQ::GP {

// German 2, English 0, Spanish 4, French 1, Italian 6, Japanese 3, others 5;
// only the primary language (low 10 bits) counts.
int languageIndex(std::uint16_t languageId);

// The three-letter code of a language index: "DEU", "SPA", "FRA", "ITA",
// "JPN", otherwise "ENG".
std::string_view languageCode(int languageIndex);

// From a POSIX locale name such as "de_DE.UTF-8". "C", "POSIX" and an empty
// name give English; languages without an identifier here give 0 (neutral).
std::uint16_t languageIdFromLocaleName(std::string_view localeName);

// From the environment: the user-interface language follows LC_ALL,
// LC_MESSAGES, LANG; the locale language LC_ALL, LC_CTYPE, LANG. The first
// one set and not empty wins.
std::uint16_t userInterfaceLanguageId();
std::uint16_t localeLanguageId();

} // namespace VQ::GP
