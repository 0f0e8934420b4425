// The text-shortening routine with a measure of 10 pixels per byte.
#include "VQ/GP/TextShortening.h"

#include <gtest/gtest.h>

namespace VQ::GP {
namespace {

const tTextMeasure kTenPerByte{
    [](std::string_view text) { return std::int32_t(text.substr(0, text.find('\n')).size()) * 10; },
    [](std::string_view text, std::int32_t width) {
        return std::min(std::int32_t(text.substr(0, text.find('\n')).size()), std::max(width, 0) / 10);
    }};

struct tShortenCase {
    const char* text;
    std::int32_t width;
    int mode;
    const char* expected;
};

class TextShortening : public ::testing::TestWithParam<tShortenCase> {};

TEST_P(TextShortening, Modes)
{
    const tShortenCase& c = GetParam();
    EXPECT_EQ(shortenText(c.text, c.width, c.mode, kTenPerByte), c.expected) << c.text << " " << c.width;
}

INSTANTIATE_TEST_SUITE_P(Table, TextShortening, ::testing::Values(
    // Mode 0, the text panels' own: the text whole, whatever the width.
    tShortenCase{"Updater Firmware", 30, ShortenNone, "Updater Firmware"},
    tShortenCase{"", -5, ShortenNone, ""},
    // Mode 1: what fits beside "..".
    tShortenCase{"Updater Firmware", 160, ShortenEnd, "Updater Firmware"},
    tShortenCase{"Updater Firmware", 159, ShortenEnd, "Updater Firmw.."}, // 130 + 20
    tShortenCase{"Updater Firmware", 20, ShortenEnd, ".."},
    tShortenCase{"Updater Firmware", -40, ShortenEnd, ".."},
    tShortenCase{"one\ntwo", 200, ShortenEnd, "one.."},
    // Modes not supplied act as mode 0.
    tShortenCase{"Updater Firmware", 30, 7, "Updater Firmware"}));

TEST(TextShorteningMeasure, MissingMeasuresLeaveTheTextWhole)
{
    EXPECT_EQ(shortenText("Updater Firmware", 30, ShortenEnd, {}), "Updater Firmware");
}

} // namespace
} // namespace VQ::GP
