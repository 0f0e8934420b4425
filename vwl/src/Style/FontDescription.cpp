/*
 * Hands out font descriptions whose hinting flag follows one shared atomic switch, which stays on
 * until setHintingDefault(false) is called.
 */
#include "VQ/VWL/Style/FontDescription.h"

#include "VQ/UIA/Font/Font.h"

#include <atomic>

namespace VQ::VWL {

namespace {
std::atomic<bool> g_hinting{true};
}

FontDescription FontDescription::defaults()
{
    FontDescription description;
    if (g_hinting)
        description.flags |= UIA::Font::FlagHinting;
    return description;
}

void FontDescription::setHintingDefault(bool on) { g_hinting = on; }

} // namespace VQ::VWL
