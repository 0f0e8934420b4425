#include "VQ/UIA/Picture/ImageOperations.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VQ::UIA::ImageOperations;

namespace {

TEST(ImageOperations, LinearResizeInterpolatesBetweenCentresAndReplicatesBorders)
{
    const std::vector<std::uint32_t> source = {0xFF000000, 0xFF0000FF}; // 2 x 1
    std::vector<std::uint32_t> out(4);
    ASSERT_TRUE(resize(source.data(), 2, 1, out.data(), 4, 1, eInterpolation::Linear));
    // Centres at -0.25, 0.25, 0.75, 1.25: the outer ones replicate the border.
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[1], 0xFF000040u); // 0.25 * 255 = 63.75 -> 64
    EXPECT_EQ(out[2], 0xFF0000BFu);
    EXPECT_EQ(out[3], 0xFF0000FFu);

    // Every channel separately, alpha included; vertical as horizontal.
    const std::vector<std::uint32_t> column = {0x00FF00FF, 0xFF00FF00}; // 1 x 2
    std::vector<std::uint32_t> tall(4);
    ASSERT_TRUE(resize(column.data(), 1, 2, tall.data(), 1, 4, eInterpolation::Linear));
    EXPECT_EQ(tall[0], 0x00FF00FFu);
    EXPECT_EQ(tall[1], 0x40BF40BFu);
    EXPECT_EQ(tall[3], 0xFF00FF00u);
}

TEST(ImageOperations, NearestResizePicksTheSourcePixelUnderEachCentre)
{
    const std::vector<std::uint32_t> source = {1, 2, 3, 4, 5, 6}; // 3 x 2
    std::vector<std::uint32_t> out(6 * 1);
    ASSERT_TRUE(resize(source.data(), 3, 2, out.data(), 6, 1, eInterpolation::Nearest));
    // Row centre 0.5 * 2 / 1 = 1.0 -> source row 1.
    EXPECT_EQ(out, (std::vector<std::uint32_t>{4, 4, 5, 5, 6, 6}));
    std::vector<std::uint32_t> small(1);
    ASSERT_TRUE(resize(source.data(), 3, 2, small.data(), 1, 1, eInterpolation::Nearest));
    EXPECT_EQ(small[0], 5u);
    EXPECT_FALSE(resize(source.data(), 3, 2, small.data(), 0, 1, eInterpolation::Nearest));
}

} // namespace
