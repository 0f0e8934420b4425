/*
 * Works out, for each frame of a sliced picture with alpha, which of the nine cells formed by its
 * margins are fully transparent, and stores one bit mask per frame in m_sliceMasks.
 */
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <algorithm>
#include <array>

namespace VQ::UIA {

namespace {

// Nine bits set, one per cell; bit row*3+column stays set while that cell holds only zero-alpha
// pixels.
constexpr std::int32_t kAllCellsEmpty = 511;

// The three spans of one axis: first margin, middle, last margin.
std::array<std::int32_t, 4> cuts(std::int32_t extent, std::int32_t first, std::int32_t last)
{
    // For extent 30 with margins 4 and 6 this gives {0, 4, 24, 30}; a disabled axis gets margins
    // 0, so its outer cells have zero width, are never scanned and keep their bits set.
    return {0, first, extent - last, extent};
}

} // namespace

void Picture::analyseSlices()
{
    m_sliceMasks.clear();
    // Leaves the masks empty when slicing is off, the picture has no alpha, or there are no
    // pixels.
    if (sliceFlags() == 0 || !hasAlpha() || !m_pixels || m_width <= 0 || m_height <= 0)
        return;
    const std::int32_t frames = std::max(frameCount(), 1);
    const bool stacked = frameLayout() == kFramesStacked;
    // Integer division, so columns or rows left over after the last whole frame are never scanned;
    // any layout other than stacked is treated as side by side.
    const std::int32_t frameWidth = stacked ? m_width : m_width / frames;
    const std::int32_t frameHeight = stacked ? m_height / frames : m_height;
    const bool topBottom = sliceFlags() & kSliceTopBottom;
    const bool leftRight = sliceFlags() & kSliceLeftRight;
    const auto columns = cuts(frameWidth, leftRight ? marginLeft() : 0, leftRight ? marginRight() : 0);
    const auto rows = cuts(frameHeight, topBottom ? marginTop() : 0, topBottom ? marginBottom() : 0);
    // Margins that do not fit leave no middle cell; negative margins no sane grid.
    for (const auto& c : {columns, rows})
        if (c[1] < 0 || c[2] <= c[1] || c[2] > c[3])
            return;
    m_sliceMasks.assign(std::size_t(frames), kAllCellsEmpty);
    for (std::int32_t frame = 0; frame < frames; ++frame) {
        const std::int32_t frameX = stacked ? 0 : frame * frameWidth;
        const std::int32_t frameY = stacked ? frame * frameHeight : 0;
        std::int32_t mask = kAllCellsEmpty;
        for (int cellRow = 0; cellRow < 3; ++cellRow) {
            // Cells already found non-empty are skipped, and a cell's scan stops at its first
            // pixel with non-zero alpha.
            for (std::int32_t y = rows[cellRow]; y < rows[cellRow + 1]; ++y) {
                const std::uint32_t* line = row(frameY + y) + frameX;
                for (int cellColumn = 0; cellColumn < 3; ++cellColumn) {
                    const std::int32_t bit = 1 << (cellRow * 3 + cellColumn);
                    if (!(mask & bit))
                        continue;
                    for (std::int32_t x = columns[cellColumn]; x < columns[cellColumn + 1]; ++x) {
                        if (Pixel::alpha(line[x]) != 0) {
                            mask &= ~bit;
                            break;
                        }
                    }
                }
            }
        }
        m_sliceMasks[std::size_t(frame)] = mask;
    }
}

} // namespace VQ::UIA
