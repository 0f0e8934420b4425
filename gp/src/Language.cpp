/*
 * Translates between three forms: numeric language ids, a small set of internal indices with
 * three-letter codes, and locale names. The primary language sits in the low ten bits of an id,
 * and 0x0400 marks the default sublanguage.
 */
#include "VQ/GP/Language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace VQ::GP {

namespace {

constexpr std::uint16_t kGerman = 0x07;
constexpr std::uint16_t kEnglish = 0x09;
constexpr std::uint16_t kSpanish = 0x0A;
constexpr std::uint16_t kFrench = 0x0C;
constexpr std::uint16_t kItalian = 0x10;
constexpr std::uint16_t kJapanese = 0x11;
constexpr std::uint16_t kDefaultSubLanguage = 0x0400;

struct tLanguage {
    std::string_view isoCode;
    std::uint16_t primary;
};

constexpr std::array<tLanguage, 6> kLanguages{{
    {"de", kGerman},
    {"en", kEnglish},
    {"es", kSpanish},
    {"fr", kFrench},
    {"it", kItalian},
    {"ja", kJapanese},
}};

} // namespace

int languageIndex(std::uint16_t languageId)
{
    // Only the primary language chooses the index. For example, 0x0407 & 0x3FF = 0x07 gives 2, and
    // any unlisted language gives 5.
    switch (languageId & 0x3FF) {
    case kGerman: return 2;
    case kEnglish: return 0;
    case kSpanish: return 4;
    case kFrench: return 1;
    case kItalian: return 6;
    case kJapanese: return 3;
    default: return 5;
    }
}

std::string_view languageCode(int languageIndex)
{
    // Index 0, index 5 and any unknown index all map to "ENG".
    switch (languageIndex) {
    case 2: return "DEU";
    case 4: return "SPA";
    case 1: return "FRA";
    case 6: return "ITA";
    case 3: return "JPN";
    default: return "ENG";
    }
}

std::uint16_t languageIdFromLocaleName(std::string_view localeName)
{
    // The language part ends at the first '_', '-', '.' or '@'. For example, "de_DE.UTF-8" gives
    // "de", which returns 0x0400 | 0x07 = 0x0407.
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_-.@"));
    if (language.empty() || language == "C" || language == "POSIX")
        return kDefaultSubLanguage | kEnglish;
    std::string lower(language);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const auto& entry : kLanguages) {
        if (entry.isoCode == lower)
            return kDefaultSubLanguage | entry.primary;
    }
    // An unlisted language gives 0 rather than English, unlike an empty, "C" or "POSIX" name.
    return 0;
}

} // namespace VQ::GP
