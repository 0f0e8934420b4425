// Values of declarations: snippet in, value and unit out.
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

namespace VQ::VWL {
namespace {

using StyleTest::describe;

// One row holds the value text, placed between "Bar { p: " and "; }", and describe's text for the
// parsed value.
struct tValueCase {
    const char* value;
    const char* expected;
};

class DeclarationValue : public ::testing::TestWithParam<tValueCase> {};

TEST_P(DeclarationValue, ReadsAsExpected)
{
    const tValueCase& c = GetParam();
    // Each row must parse as exactly one rule with exactly one declaration. A value that swallowed
    // the semicolon or split in two fails the size checks.
    const std::string text = std::string("Bar { p: ") + c.value + "; }";
    StyleParser2 parser;
    EXPECT_TRUE(parser.processString(text.c_str()));
    EXPECT_FALSE(parser.hasErrors()) << text;
    ASSERT_EQ(parser.rules().size(), 1u) << text;
    ASSERT_EQ(parser.rules()[0].declarations.size(), 1u) << text;
    EXPECT_EQ(describe(parser.rules()[0].declarations[0].value), c.expected) << text;
}

// Digits alone give an int, with an optional px or % that may follow after blanks or a comment. A
// decimal point or an exponent gives a float. 2147483648 is one past the int range and becomes a
// float, while -2147483648 still fits.
INSTANTIATE_TEST_SUITE_P(Numbers, DeclarationValue, ::testing::Values(
    tValueCase{"21px", "int 21 px"},
    tValueCase{"-1px", "int -1 px"},
    tValueCase{"13", "int 13"},
    tValueCase{"50%", "int 50 %"},
    tValueCase{"7 px", "int 7 px"},
    tValueCase{"5 /* note */", "int 5"},
    tValueCase{"1.5", "float 1.5"},
    tValueCase{"2.5px", "float 2.5 px"},
    tValueCase{"-0.25%", "float -0.25 %"},
    tValueCase{"1e3", "float 1000"},
    // Too large for an int: a float, not an error.
    tValueCase{"2147483648px", "float 2.14748e+09 px"},
    tValueCase{"-2147483648", "int -2147483648"}));

// Only the exact words true and false become booleans. Every other identifier, inf and nan
// included, is kept as text.
INSTANTIATE_TEST_SUITE_P(Words, DeclarationValue, ::testing::Values(
    tValueCase{"true", "true"},
    tValueCase{"false", "false"},
    tValueCase{"no", "text no"},
    tValueCase{"center", "text center"},
    tValueCase{"bold", "text bold"},
    // Identifiers that begin like a keyword or a number word stay text.
    tValueCase{"trueColor", "text trueColor"},
    tValueCase{"falsehood", "text falsehood"},
    tValueCase{"urlencoded", "text urlencoded"},
    tValueCase{"rgbMode", "text rgbMode"},
    tValueCase{"inf", "text inf"},
    tValueCase{"nan", "text nan"},
    tValueCase{"infinity", "text infinity"},
    tValueCase{"_x-1", "text _x-1"}));

// The url keyword matches in any letter case and may be followed by blanks before the parenthesis.
// Either quote kind works, the other kind inside the string is kept, and an empty string is
// allowed.
INSTANTIATE_TEST_SUITE_P(Urls, DeclarationValue, ::testing::Values(
    tValueCase{"url(\"a.png\")", "url a.png"},
    tValueCase{"url('a.png')", "url a.png"},
    tValueCase{"url (\"a.png\")", "url a.png"},
    tValueCase{"URL(\"a.png\")", "url a.png"},
    tValueCase{"uRl( 'a.png' )", "url a.png"},
    tValueCase{"url(\"it's.png\")", "url it's.png"},
    tValueCase{"url('say \"x\".png')", "url say \"x\".png"},
    tValueCase{"url(\"\")", "url "},
    tValueCase{"url( /* c */ \"dir/a b.png\" )", "url dir/a b.png"}));

// Colours are stored as alpha, red, green and blue from the top byte down. rgb gives alpha FF, and
// rgba takes its fourth number as alpha. Worked: 256 becomes 00 and 511 becomes FF. Hex digits are
// read as one number whose low 24 bits stay, so "#fff" gives 000FFF rather than a doubled
// shorthand and "#123456789ABCDEF" keeps ABCDEF. The alpha is then set to FF.
INSTANTIATE_TEST_SUITE_P(Colors, DeclarationValue, ::testing::Values(
    tValueCase{"rgb( 0, 0, 0 )", "color 0xFF000000"},
    tValueCase{"rgb(242,242,242)", "color 0xFFF2F2F2"},
    tValueCase{"rgba( 16, 35, 49, 230 )", "color 0xE6102331"},
    tValueCase{"rgba (0,0,0,128)", "color 0x80000000"},
    tValueCase{"RGB(1,2,3)", "color 0xFF010203"},
    tValueCase{"RgBa(1,2,3,4)", "color 0x04010203"},
    // Each component keeps its low 8 bits.
    tValueCase{"rgb(256, 1, 2)", "color 0xFF000102"},
    tValueCase{"rgba(1, 2, 3, 511)", "color 0xFF010203"},
    tValueCase{"#FF0000", "color 0xFFFF0000"},
    tValueCase{"#00ff7f", "color 0xFF00FF7F"},
    tValueCase{"#fff", "color 0xFF000FFF"},
    // Alpha digits are dropped: the colour is opaque.
    tValueCase{"#80FF0000", "color 0xFFFF0000"},
    tValueCase{"#123456789ABCDEF", "color 0xFFABCDEF"}));

TEST(DeclarationValues, ConstantsTakeTheValueAndUnitOfTheirDefinition)
{
    StyleParser2 parser;
    // $alias is defined by another constant and holds the resolved int 12, not a reference. The
    // constants map is keyed without the $ and keeps the line of each definition.
    ASSERT_TRUE(parser.processString(
        "@define $size 12;\n"
        "@define $pad 9px;\n"
        "@define $font url( \"ravev.ode\" );\n"
        "@define $color rgba( 16, 35, 49, 230 );\n"
        "@define $alias $size;\n"
        "@define $word center;\n"
        "Label { a: $size; b: $pad; c: $font; d: $color; e: $alias; f: $word; }\n"));
    EXPECT_FALSE(parser.hasErrors());
    ASSERT_EQ(parser.rules().size(), 1u);
    EXPECT_EQ(describe(parser.rules()[0]),
              "Label { a: int 12; b: int 9 px; c: url ravev.ode; d: color 0xE6102331; e: int 12; f: text center; }");
    ASSERT_EQ(parser.constants().size(), 6u);
    EXPECT_EQ(parser.constants().at("pad").line, 2);
    EXPECT_EQ(describe(parser.constants().at("pad").value), "int 9 px");
}

TEST(DeclarationValues, TheValueAlternativesKeepTheirOrder)
{
    // Readers of the rules test the alternative index.
    using V = PropertyValue::tValue;
    // Pins each alternative's position in tValue: float, colour as uint32, int32, bool, text,
    // font, point, picture. describe's switch indexes by these positions, so reordering the
    // variant fails here first.
    EXPECT_EQ(V(1.0f).index(), 0u);
    EXPECT_EQ(V(std::uint32_t(1)).index(), 1u);
    EXPECT_EQ(V(std::int32_t(1)).index(), 2u);
    EXPECT_EQ(V(true).index(), 3u);
    EXPECT_EQ(V(std::string()).index(), 4u);
    EXPECT_EQ(V(std::shared_ptr<UIA::Font>()).index(), 5u);
    EXPECT_EQ(V(PropertyValue::tPoint{1, 2}).index(), 6u);
    EXPECT_EQ(V(LazyPicture("a.png")).index(), 7u);
}

} // namespace
} // namespace VQ::VWL
