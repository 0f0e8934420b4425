/*
 * Checks how language ids become a table index and a three-letter code, how locale names become
 * ids, and which environment variables choose the interface language and the locale language.
 */
#include "VQ/GP/Language.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace VQ::GP {
namespace {

TEST(Language, IndexFromTheLowTenBitsAndItsCode)
{
    struct tCase {
        std::uint16_t id;
        int index;
        const char* code;
    };
    // Only the low ten bits count: 0x0407, 0x0807 and 0xFC07 all have 0x007 there and give index
    // 2. Ids missing from the table, such as 0x0413 or 0, give index 5, whose code is also ENG.
    const std::vector<tCase> cases = {
        {0x0407, 2, "DEU"}, {0x0807, 2, "DEU"}, {0x0409, 0, "ENG"}, {0x0809, 0, "ENG"}, {0x0C0A, 4, "SPA"},
        {0x040C, 1, "FRA"}, {0x0410, 6, "ITA"}, {0x0411, 3, "JPN"}, {0x0413, 5, "ENG"}, {0x0000, 5, "ENG"},
        {0xFC07, 2, "DEU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(languageIndex(c.id), c.index);
        EXPECT_EQ(languageCode(languageIndex(c.id)), c.code);
    }
}

TEST(Language, IdentifierFromLocaleName)
{
    struct tCase {
        const char* locale;
        std::uint16_t id;
    };
    // The first two letters count, in either case, up to "_", "-", "." or "@". C, POSIX and the
    // empty name give 0x0409. An unknown language, three letters or one letter give 0. es-MX gives
    // 0x040A, which shares the low bits 0x00A with 0x0C0A above, so both map to the same index.
    const std::vector<tCase> cases = {
        {"de_DE.UTF-8", 0x0407}, {"de", 0x0407},     {"DE_at", 0x0407},      {"fr_CA.ISO-8859-1", 0x040C},
        {"ja_JP.eucJP", 0x0411}, {"it_IT@euro", 0x0410}, {"es-MX", 0x040A},  {"en_GB.UTF-8", 0x0409},
        {"C", 0x0409},           {"C.UTF-8", 0x0409}, {"POSIX", 0x0409},     {"", 0x0409},
        {"nl_NL.UTF-8", 0},      {"deu", 0},          {"d", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(languageIdFromLocaleName(c.locale), c.id);
    }
}

using testing_support::ScopedEnvironment;

TEST(Language, EnvironmentPrecedenceForInterfaceAndLocale)
{
    ScopedEnvironment env;
    env.set("LC_ALL", std::nullopt);
    // The interface language reads LC_MESSAGES before LANG, and the locale language reads LC_CTYPE
    // before LANG.
    env.set("LC_MESSAGES", "fr_FR.UTF-8");
    env.set("LC_CTYPE", "ja_JP.UTF-8");
    env.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(userInterfaceLanguageId(), 0x040C);
    EXPECT_EQ(localeLanguageId(), 0x0411);

    // An empty LC_MESSAGES counts as unset, so LANG decides.
    env.set("LC_MESSAGES", "");
    env.set("LC_CTYPE", std::nullopt);
    EXPECT_EQ(userInterfaceLanguageId(), 0x0407);
    EXPECT_EQ(localeLanguageId(), 0x0407);

    // LC_ALL overrides every other variable for both lookups.
    env.set("LC_ALL", "it_IT");
    EXPECT_EQ(userInterfaceLanguageId(), 0x0410);
    EXPECT_EQ(localeLanguageId(), 0x0410);

    env.set("LC_ALL", std::nullopt);
    env.set("LANG", std::nullopt);
    // With none of the variables set, the result is 0x0409.
    EXPECT_EQ(userInterfaceLanguageId(), 0x0409);
}

} // namespace
} // namespace VQ::GP
