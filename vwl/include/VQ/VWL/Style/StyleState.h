#pragma once
// The seven widget states a selector can test, in mask order.
#include <array>
#include <cstdint>
#include <string_view>

namespace VQ::VWL {

enum eStyleState : int {
    StateEnabled = 0,
    StateSelected = 1,
    StateDown = 2,
    StateOver = 3,
    StateFocus = 4,
    StateInput = 5,
    StateDormant = 6,
};

inline constexpr int kStyleStateCount = 7;
inline constexpr std::array<std::string_view, kStyleStateCount> kStyleStateNames = {
    "enabled", "selected", "down", "over", "focus", "input", "dormant"};

// One bit per state, bit i for state i.
using StyleStates = std::uint8_t;

// Per state: 0 must be off, 1 must be on, 2 not tested.
struct StateMask {
    static constexpr std::uint8_t kOff = 0;
    static constexpr std::uint8_t kOn = 1;
    static constexpr std::uint8_t kAny = 2;

    std::array<std::uint8_t, kStyleStateCount> entries{kAny, kAny, kAny, kAny, kAny, kAny, kAny};
    // A state the library does not know: the selector never matches.
    bool impossible = false;

    bool agrees(StyleStates states) const
    {
        if (impossible)
            return false;
        for (int i = 0; i < kStyleStateCount; ++i)
            if (entries[i] != kAny && entries[i] != ((states >> i) & 1u))
                return false;
        return true;
    }
    int testedCount() const
    {
        int count = 0;
        for (auto entry : entries)
            count += entry != kAny;
        return count;
    }
    bool operator==(const StateMask&) const = default;
};

} // namespace VQ::VWL
