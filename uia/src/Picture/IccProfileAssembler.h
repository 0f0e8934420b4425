#pragma once
// Joins the pieces of an ICC profile that a JPEG carries in its APP2
// markers ("ICC_PROFILE", a zero byte, sequence number, count, data).
#include <cstdint>
#include <span>
#include <vector>

namespace VQ::UIA {

class IccProfileAssembler {
public:
    // Markers that are not ICC pieces are ignored.
    void addMarker(std::span<const std::uint8_t> marker);
    // Empty unless every piece from 1 to the common count came exactly once.
    std::vector<std::uint8_t> assemble() const;

private:
    struct tPiece {
        std::uint8_t sequence;
        std::uint8_t count;
        std::span<const std::uint8_t> data;
    };
    std::vector<tPiece> m_pieces;
};

} // namespace VQ::UIA
