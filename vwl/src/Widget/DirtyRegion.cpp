/*
 * Keeps the area to repaint as a list of rectangles that do not overlap. add stores only the parts
 * of a new rectangle that no stored rectangle covers. take hands the list over and leaves the
 * region empty.
 */
#include "VQ/VWL/Widget/DirtyRegion.h"

namespace VQ::VWL {

namespace {

// The up to four pieces of piece outside cut.
void subtract(const Rect& piece, const Rect& cut, std::vector<Rect>& out)
{
    const Rect common = piece.intersected(cut);
    if (common.isEmpty()) {
        out.push_back(piece);
        return;
    }
    auto keep = [&](const Rect& r) {
        if (!r.isEmpty())
            out.push_back(r);
    };
    // First come full-width bands above and below the overlap, then strips left and right of it,
    // so the pieces never overlap each other.
    keep(Rect::fromEdges(piece.x, piece.y, piece.right(), common.y));
    keep(Rect::fromEdges(piece.x, common.bottom(), piece.right(), piece.bottom()));
    keep(Rect::fromEdges(piece.x, common.y, common.x, common.bottom()));
    keep(Rect::fromEdges(common.right(), common.y, piece.right(), common.bottom()));
}

} // namespace

void DirtyRegion::add(const Rect& rect)
{
    if (rect.isEmpty())
        return;
    // Each stored rectangle cuts down the remaining pieces. If nothing survives, the area was
    // already dirty.
    std::vector<Rect> pieces{rect};
    for (const Rect& existing : m_rects) {
        std::vector<Rect> next;
        for (const Rect& piece : pieces)
            subtract(piece, existing, next);
        pieces.swap(next);
        if (pieces.empty())
            return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

std::vector<Rect> DirtyRegion::take()
{
    std::vector<Rect> rects;
    rects.swap(m_rects);
    return rects;
}

} // namespace VQ::VWL
