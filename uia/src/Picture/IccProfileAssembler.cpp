/*
 * Collects ICC profile pieces from marker payloads and joins them in sequence order. Each piece
 * keeps a span into its marker's bytes, not a copy, so the markers must outlive assemble.
 */
#include "IccProfileAssembler.h"

#include <algorithm>
#include <cstring>

namespace VQ::UIA {

namespace {

constexpr char kSignature[] = "ICC_PROFILE"; // with its terminating zero: 12 bytes
constexpr std::size_t kSignatureBytes = sizeof kSignature;
// The signature plus one sequence byte and one count byte: 14 bytes before the data.
constexpr std::size_t kPieceHeaderBytes = kSignatureBytes + 2;

} // namespace

void IccProfileAssembler::addMarker(std::span<const std::uint8_t> marker)
{
    if (marker.size() < kPieceHeaderBytes || std::memcmp(marker.data(), kSignature, kSignatureBytes) != 0)
        return;
    m_pieces.push_back({marker[kSignatureBytes], marker[kSignatureBytes + 1], marker.subspan(kPieceHeaderBytes)});
}

std::vector<std::uint8_t> IccProfileAssembler::assemble() const
{
    if (m_pieces.empty())
        return {};
    const std::uint8_t count = m_pieces.front().count;
    // The first piece's count must equal the number of pieces collected. Three markers must each
    // say count 3 and carry sequences 1, 2 and 3, in any order.
    if (count == 0 || m_pieces.size() != count)
        return {};
    std::vector<const tPiece*> ordered(count, nullptr);
    for (const tPiece& piece : m_pieces) {
        // A mismatched count, an out-of-range sequence or a repeated sequence gives an empty
        // result.
        if (piece.count != count || piece.sequence == 0 || piece.sequence > count || ordered[piece.sequence - 1])
            return {};
        ordered[piece.sequence - 1] = &piece;
    }
    std::vector<std::uint8_t> profile;
    for (const tPiece* piece : ordered)
        profile.insert(profile.end(), piece->data.begin(), piece->data.end());
    return profile;
}

} // namespace VQ::UIA
