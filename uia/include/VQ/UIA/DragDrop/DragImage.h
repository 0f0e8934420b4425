#pragma once
// A picture shown at the pointer while a drag runs; the hot spot is the
// pointer's place in it.
#include "VQ/UIA/Geometry.h"

#include <memory>

namespace VQ::UIA {

class Picture;

struct tDragImage {
    std::shared_ptr<const Picture> picture;
    tPoint hotSpot;
};

} // namespace VQ::UIA
