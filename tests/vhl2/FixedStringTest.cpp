/*
 * Checks FixedString, a text value with a fixed capacity. A literal too long for the capacity is
 * rejected at compile time, while string_view input is cut to fit. Comparison orders by unsigned
 * bytes, puts a proper prefix first and counts embedded NULs. Assignment and copying replace the
 * whole content.
 */
#include "VQ/VHL2/FixedString.h"

#include <gtest/gtest.h>

#include <compare>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace VQ::VHL2 {
namespace {

using namespace std::string_view_literals;

// A literal that does not fit must not compile rather than be cut.
static_assert(std::is_convertible_v<const char (&)[7], FixedString<8>>);
// An array of 8 is 7 characters plus NUL, one more than FixedString<8> takes. The cut below shows
// capacity N holds N-2 characters: 6 for 8, 38 for 40.
static_assert(!std::is_convertible_v<const char (&)[8], FixedString<8>>);

TEST(FixedString, EqualityAndOrderingFollowLengthAndUnsignedBytes)
{
    struct tCase {
        std::string_view a;
        std::string_view b;
        std::strong_ordering expected;
    };
    const tCase cases[] = {
        {""sv, ""sv, std::strong_ordering::equal},
        {"abc"sv, "abc"sv, std::strong_ordering::equal},
        {"abc"sv, "abd"sv, std::strong_ordering::less},
        {"ab"sv, "abc"sv, std::strong_ordering::less},  // a proper prefix is smaller
        {"b"sv, "abc"sv, std::strong_ordering::greater},
        {""sv, "a"sv, std::strong_ordering::less},
        {"\x80"sv, "a"sv, std::strong_ordering::greater},  // bytes are unsigned
        {"a\0b"sv, "a"sv, std::strong_ordering::greater},  // embedded NULs count
        {"a\0b"sv, "a\0c"sv, std::strong_ordering::less},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
        const FixedString<40> a(c.a);
        const FixedString<40> b(c.b);
        EXPECT_EQ(a <=> b, c.expected);
        // Swapping the operands must reverse the order; 0 <=> x flips a strong_ordering.
        EXPECT_EQ(b <=> a, 0 <=> (a <=> b));
        EXPECT_EQ(a == b, c.expected == std::strong_ordering::equal);
    }
}

TEST(FixedString, LongerTextIsCutAtTheCapacity)
{
    const FixedString<8> fits(std::string_view("abcdef"));
    EXPECT_EQ(fits.view(), "abcdef");

    const FixedString<8> cut(std::string_view("abcdefghij"));
    EXPECT_EQ(cut.size(), 6u);
    EXPECT_EQ(cut.view(), "abcdef");
    EXPECT_STREQ(cut.c_str(), "abcdef");

    // Longer than the length byte could count.
    const std::string huge(1000, 'x');
    // By the N-2 rule, capacity 257 allows 255 characters, which is also the most a length byte
    // can count, so 1000 characters stop at 255.
    const FixedString<257> biggest{std::string_view(huge)};
    EXPECT_EQ(biggest.view(), std::string(255, 'x'));
    const FixedString<40> guidSized{std::string_view(huge)};
    EXPECT_EQ(guidSized.view(), std::string(38, 'x'));
}

TEST(FixedString, AssigningAShorterTextLeavesNoTailOfTheLongerOne)
{
    FixedString<40> text{"a rather long piece of text"};
    const FixedString<40> shorter{"short"};
    // c_str must end at the new length, so no byte of the longer text stays readable through it.
    text = shorter;
    EXPECT_EQ(text, shorter);
    EXPECT_STREQ(text.c_str(), "short");

    text = FixedString<40>{};
    EXPECT_TRUE(text.empty());
    EXPECT_STREQ(text.c_str(), "");

    const FixedString<40> copy(shorter);
    EXPECT_STREQ(copy.c_str(), "short");
}

} // namespace
} // namespace VQ::VHL2
