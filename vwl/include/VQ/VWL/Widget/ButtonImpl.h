#pragma once
// The signals of a button. Each passes what triggered it.
#include "VQ/VWL/Widget/Signal.h"

#include <cstdint>

namespace VQ::VWL {

class ButtonImpl {
public:
    struct tSignalData {
        // Modifier mask and mouse button (0 for keys and hover) of the event.
        std::uint32_t modifiers = 0;
        std::int32_t button = 0;
        // The widget event or key event code that triggered the signal.
        std::int32_t event = 0;
    };
    using tSignal = Signal<const tSignalData*>;

    tSignal pressed;
    tSignal released;
    tSignal clicked;
    tSignal rightClicked;
    tSignal doubleClicked;
    tSignal entered;
    tSignal left;
    // The hover countdown ran out, or was cut short by a release.
    tSignal timerExpired;
    // The hover countdown ran out and starts again.
    tSignal timerRepeated;
};

} // namespace VQ::VWL
