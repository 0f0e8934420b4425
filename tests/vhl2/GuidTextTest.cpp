/*
 * Checks GuidText, which parses and formats the braced, hyphenated 38-character form of a
 * GP::Guid. Parsing accepts hex digits in either case but rejects any other change to the form.
 * format writes upper case, and its output parses back to an equal value.
 */
#include "VQ/VHL2/GuidText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace VQ::VHL2 {
namespace {

using namespace std::string_view_literals;

// The value every accepted spelling in the first test must equal.
const GP::Guid usbClass{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

TEST(GuidText, ParsesTheRegistryFormInEitherCase)
{
    for (const std::string_view text : {"{A5DCBF10-6530-11D2-901F-00C04FB951ED}"sv,
                                        "{a5dcbf10-6530-11d2-901f-00c04fb951ed}"sv,
                                        "{a5DCbf10-6530-11d2-901F-00c04Fb951eD}"sv}) {
        SCOPED_TRACE(text);
        const auto guid = GuidText::parse(text);
        ASSERT_TRUE(guid);
        EXPECT_EQ(guid->data1, 0xA5DCBF10u);
        EXPECT_EQ(guid->data2, 0x6530u);
        EXPECT_EQ(guid->data3, 0x11D2u);
        EXPECT_TRUE(*guid == usbClass);
    }
}

TEST(GuidText, FormatsUpperCaseAndParsesBackToTheSameValue)
{
    // Leading zeros, 0xFFFF and mixed nibbles exercise padding and upper-case output. The first
    // two of the eight bytes form the fourth group and the other six form the last.
    const GP::Guid edges{0x00000001, 0xFFFF, 0x0A0B, {0x00, 0xFF, 0x10, 0x01, 0xAB, 0xCD, 0xEF, 0x99}};
    const std::string text = GuidText::format(edges);
    EXPECT_EQ(text, "{00000001-FFFF-0A0B-00FF-1001ABCDEF99}");
    const auto back = GuidText::parse(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == edges);
}

TEST(GuidText, RefusesEverythingButTheExactForm)
{
    // Each entry breaks the form in one way: length, brace characters, hyphen positions, a non-hex
    // or sign character, surrounding space, an embedded NUL or a multibyte character. The NUL
    // entry is split into two literals so that \0 is not read together with the following digits
    // as a longer octal escape.
    const std::string_view malformed[] = {
        ""sv,
        "{}"sv,
        "A5DCBF10-6530-11D2-901F-00C04FB951ED"sv,     // no braces
        "{A5DCBF10-6530-11D2-901F-00C04FB951ED"sv,    // 37: closing brace missing
        "A5DCBF10-6530-11D2-901F-00C04FB951ED}"sv,    // 37: opening brace missing
        "{A5DCBF10-6530-11D2-901F-00C04FB951EDA}"sv,  // 39
        "{A5DCBF10-6530-11D2-901F-00C04FB951E}"sv,    // 37: short last group
        "(A5DCBF10-6530-11D2-901F-00C04FB951ED)"sv,
        "{A5DCBF1-06530-11D2-901F-00C04FB951ED}"sv,   // groups 7 and 5
        "{A5DCBF10-653011D2-901F-00C04FB951ED-}"sv,   // hyphen moved
        "{A5DCBF10-6530-11D2-901F00C04FB951ED0}"sv,   // last hyphen missing
        "{A5DCBF10+6530-11D2-901F-00C04FB951ED}"sv,
        "{G5DCBF10-6530-11D2-901F-00C04FB951ED}"sv,   // not hex
        "{A5DCBF10-6530-11D2-901F-00C04FB951EZ}"sv,
        "{ 5DCBF10-6530-11D2-901F-00C04FB951ED}"sv,
        "{+5DCBF10-6530-11D2-901F-00C04FB951ED}"sv,
        " {A5DCBF10-6530-11D2-901F-00C04FB951ED}"sv,
        "{A5DCBF10-6530-11D2-901F-00C04FB951ED} "sv,
        "{A5DCBF10-6530-11D2-\0" "01F-00C04FB951ED}"sv,    // embedded NUL
        "{A5DCBF10-6530-11D2-901F-00C04FB951\xC3\xA9" "}"sv,  // non-ASCII
    };
    for (const std::string_view text : malformed) {
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(GuidText::parse(text));
    }
}

} // namespace
} // namespace VQ::VHL2
