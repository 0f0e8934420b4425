#pragma once
// The small image library behind pictures: run fills, Porter-Duff over
// composition and resizing of 8-bit four-channel pixels, with fixed results.
#include <cstddef>
#include <cstdint>

namespace VQ::UIA::ImageOperations {

enum class eInterpolation { Nearest = 1, Linear = 2 };

void setPixels(std::uint32_t* destination, std::size_t count, std::uint32_t value);

// Source over destination in place, per channel
//   colour = round((s*as + d*(255-as)*ad/255) / 255)
//   alpha  = as + round((255-as)*ad/255), the latter as (t + ((t+128)>>8) + 128) >> 8.
std::uint32_t overPixel(std::uint32_t source, std::uint32_t destination);
void composeOver(const std::uint32_t* source, std::uint32_t* destination, std::size_t count);
void composeOverColour(std::uint32_t colour, std::uint32_t* destination, std::size_t count);

// Both pictures are rows without gaps. Sample positions are pixel centres;
// linear interpolation replicates the border pixels. False for empty sizes.
bool resize(const std::uint32_t* source, std::int32_t sourceWidth, std::int32_t sourceHeight,
            std::uint32_t* destination, std::int32_t destinationWidth, std::int32_t destinationHeight,
            eInterpolation interpolation);

} // namespace VQ::UIA::ImageOperations
