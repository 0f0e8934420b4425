/*
 * Checks how a BCD revision word becomes text and an update decision, and that the bundled
 * firmware image has the expected size and layout. The text reads the high byte and the two low
 * nibbles as decimal fields, so 0x12AB gives 18.10.11. The cases put the update boundary between
 * 0x0028 and 0x0029. The image test checks a fixed header, zero padding up to 0x100, the words
 * there that the test calls vectors, and 0xFF fill after the last data byte.
 */
#include "VQ/MQ4DUO/FirmwareImage.h"
#include "VQ/MQ4DUO/RevisionRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace VQ::MQ4DUO {
namespace {

struct tRevisionCase {
    std::uint16_t bcd;
    const char* text;
    bool needed;
};

TEST(RevisionRules, TextAndDecisionFollowTheBcdFields)
{
    const tRevisionCase cases[] = {
        {0x0000, "0.0.0", true},   {0x0028, "0.2.8", true},   {0x0029, "0.2.9", false},
        {0x002A, "0.2.10", false}, {0x0100, "1.0.0", false},  {0x0129, "1.2.9", false},
        {0x12AB, "18.10.11", false}, {0xFFFF, "255.15.15", false}, {0x001F, "0.1.15", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(revisionText(c.bcd), c.text);
        EXPECT_EQ(updateNeeded(c.bcd), c.needed);
    }
}

TEST(RevisionRules, NewestRevisionIsTheImageRevision)
{
    EXPECT_EQ(newestRevisionText(), "0.2.9");
    EXPECT_EQ(revisionText(kImageRevision), newestRevisionText());
    // A device newer than the image does not count as updated to it.
    EXPECT_NE(revisionText(0x0100), newestRevisionText());
}

std::uint32_t wordAt(std::size_t offset)
{
    const auto bytes = firmwareImageBytes();
    // Builds a little-endian word. The top byte is widened to uint32_t first because a uint8_t
    // promotes to int, and shifting a value of 0x80 or more left by 24 would overflow that int.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

TEST(FirmwareImage, HasTheSizeAndLayoutOfTheDevicesImage)
{
    const auto image = firmwareImageBytes();
    ASSERT_EQ(image.size(), 357632u);
    const std::array<std::uint8_t, 8> header{0x78, 0x56, 0x34, 0x12, 0x90, 0x01, 0x00, 0x00};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), image.begin()));
    EXPECT_TRUE(std::all_of(image.begin() + 8, image.begin() + 0x100, [](auto b) { return b == 0; }));
    EXPECT_EQ(wordAt(0x100), 0x20002888u);
    EXPECT_EQ(wordAt(0x104), 0x080031CDu);
    for (std::size_t vector = 2; vector < 60; ++vector)
        EXPECT_GE(wordAt(0x100 + 4 * vector), 0x08003000u) << "vector " << vector;
    EXPECT_NE(image[0x56F37], 0xFF);
    EXPECT_TRUE(std::all_of(image.begin() + 0x56F38, image.end(), [](auto b) { return b == 0xFF; }));
}

} // namespace
} // namespace VQ::MQ4DUO
