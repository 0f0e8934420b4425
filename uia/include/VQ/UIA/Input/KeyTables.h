#pragma once
// The two key translation tables, indexed by the physical key's USB HID usage
// (keyboard page), which is what the platform reports as the scan code:
// - by key: the fixed codes, and for every other key the upper-case
//   character it types on the current layout with no modifier (refilled when
//   the layout changes; -1 where it types nothing);
// - by physical key: what the key types on a US layout.
// Process-wide, touched on the user-interface thread only.
#include <array>
#include <cstdint>
#include <functional>

namespace VQ::UIA {

namespace ScanCode {
// The HID usages the tables name; the platform reports others as well.
inline constexpr int kA = 0x04;
inline constexpr int kY = 0x1C;
inline constexpr int kZ = 0x1D;
inline constexpr int k1 = 0x1E;
inline constexpr int k5 = 0x22;
inline constexpr int k0 = 0x27;
inline constexpr int kEnter = 0x28;
inline constexpr int kEscape = 0x29;
inline constexpr int kSpace = 0x2C;
inline constexpr int kF1 = 0x3A;
inline constexpr int kF4 = 0x3D;
inline constexpr int kF10 = 0x43;
inline constexpr int kNumLock = 0x53;
inline constexpr int kKeypad1 = 0x59;
inline constexpr int kKeypad5 = 0x5D;
inline constexpr int kKeypad0 = 0x62;
inline constexpr int kKeypadDecimal = 0x63;
inline constexpr int kLeftAlt = 0xE2;
inline constexpr int kRightAlt = 0xE6;
} // namespace ScanCode

class KeyTables {
public:
    static constexpr int kSize = 256;
    // The character (Unicode) a key types on the current layout with no
    // modifier; 0 when it types none.
    using tLayoutLookup = std::function<std::uint32_t(int scanCode)>;

    KeyTables();

    // Restores the fixed entries and asks the layout for every other key.
    void refill(const tLayoutLookup& layout);

    // The key code without modifiers: the table entry, or the layout's
    // character asked now (cached on key up) where the entry has none; 0
    // when the key types nothing. With Num Lock off the keypad digits are
    // the navigation keys printed on them.
    std::int32_t keyCode(int scanCode, bool numLockOn, bool keyUp, const tLayoutLookup& layout);
    std::int32_t physicalKey(int scanCode) const;
    std::int32_t byKey(int scanCode) const;

    static std::uint32_t upperCase(std::uint32_t character);

private:
    std::array<std::int32_t, kSize> m_byKey{};
    std::array<std::int32_t, kSize> m_fixed{};
    std::array<std::int32_t, kSize> m_physical{};
};

KeyTables& keyTables();

} // namespace VQ::UIA
