/*
 * Maps keyboard scan codes to key codes through three tables indexed by scan code. The fixed table
 * holds keys that mean the same on every layout. The layout table starts from the fixed one and is
 * filled from a lookup. The physical table names keys by their US position. keyCode checks Num
 * Lock navigation first, then the layout table, then the lookup, and stores a lookup result only
 * on key release. Layout characters are stored upper-cased, and keyTables returns one shared
 * instance.
 */
#include "VQ/UIA/Input/KeyTables.h"

#include "VQ/UIA/Input/KeyCodes.h"

#include <cwctype>

namespace VQ::UIA {

namespace {

using namespace KeyCode;

struct tFixedKey {
    int scanCode;
    std::int32_t code;
};

// Keys with a code of their own on every layout.
constexpr tFixedKey kFixedKeys[] = {
    {0x29, kEscape}, {0x2A, kBackspace}, {0x2B, kTab}, {0x28, kEnter},
    {0x49, kInsert}, {0x4C, kDelete}, {0x4A, kHome}, {0x4D, kEnd},
    {0x4B, kPageUp}, {0x4E, kPageDown}, {0x52, kUp}, {0x51, kDown},
    {0x50, kLeft}, {0x4F, kRight}, {0x53, kNumLock},
    {0x54, kKeypad | '/'}, {0x55, kKeypad | '*'}, {0x56, kKeypad | '-'}, {0x57, kKeypad | '+'},
    {0x58, kKeypad | kEnter}, {0x63, kKeypad | ','}, {0x62, kKeypad | '0'},
    {0x59, kKeypad | '1'}, {0x5A, kKeypad | '2'}, {0x5B, kKeypad | '3'}, {0x5C, kKeypad | '4'},
    {0x5D, kKeypad | '5'}, {0x5E, kKeypad | '6'}, {0x5F, kKeypad | '7'}, {0x60, kKeypad | '8'},
    {0x61, kKeypad | '9'},
};

// What the keypad keys do with Num Lock off.
constexpr tFixedKey kKeypadNavigation[] = {
    {0x59, kEnd}, {0x5A, kDown}, {0x5B, kPageDown}, {0x5C, kLeft}, {0x5D, kNone}, {0x5E, kRight},
    {0x5F, kHome}, {0x60, kUp}, {0x61, kPageUp}, {0x62, kInsert}, {0x63, kDelete},
};

// The US names of the main block's keys that type characters.
constexpr tFixedKey kUsMainBlock[] = {
    {0x2C, ' '}, {0x2D, '-'}, {0x2E, '='}, {0x2F, '['}, {0x30, ']'}, {0x31, '\\'},
    {0x33, ';'}, {0x34, '"'}, {0x35, '~'}, {0x36, ','}, {0x37, '.'}, {0x38, '/'},
};

} // namespace

KeyTables::KeyTables()
{
    // kUnknown marks an entry that refill and keyCode fill from the layout.
    m_fixed.fill(kUnknown);
    for (const auto& key : kFixedKeys)
        m_fixed[key.scanCode] = key.code;
    // Scan codes 0x3A to 0x45 become kF1 to kF12 in order.
    for (int n = 0; n < 12; ++n)
        m_fixed[0x3A + n] = kF1 + n;
    m_byKey = m_fixed;

    m_physical = m_fixed;
    // Letters from 0x04, digits 1 to 9 from 0x1E and 0 at 0x27 go only into the physical table, so
    // their logical codes come from the layout.
    for (int n = 0; n < 26; ++n)
        m_physical[0x04 + n] = 'A' + n;
    for (int n = 0; n < 9; ++n)
        m_physical[0x1E + n] = '1' + n;
    m_physical[0x27] = '0';
    for (const auto& key : kUsMainBlock)
        m_physical[key.scanCode] = key.code;
}

std::uint32_t KeyTables::upperCase(std::uint32_t character)
{
    // Latin-1 by hand: towupper follows the C locale, which knows ASCII only.
    if ((character >= 'a' && character <= 'z') || (character >= 0xE0 && character <= 0xFE && character != 0xF7))
        return character - 0x20;
    return static_cast<std::uint32_t>(std::towupper(static_cast<wint_t>(character)));
}

void KeyTables::refill(const tLayoutLookup& layout)
{
    m_byKey = m_fixed;
    // With no lookup, only the fixed keys stay known and learned entries are dropped.
    if (!layout)
        return;
    for (int scanCode = 0; scanCode < kSize; ++scanCode) {
        // Fixed keys are never replaced by layout characters. A lookup result of 0 leaves the
        // entry as kUnknown.
        if (m_byKey[scanCode] != kUnknown)
            continue;
        const std::uint32_t character = layout(scanCode);
        if (character != 0)
            m_byKey[scanCode] = static_cast<std::int32_t>(upperCase(character));
    }
}

std::int32_t KeyTables::keyCode(int scanCode, bool numLockOn, bool keyUp, const tLayoutLookup& layout)
{
    if (!numLockOn) {
        // With Num Lock off, keypad digits and the separator map to navigation codes flagged with
        // kKeypad. Keypad 5 (0x5D) gives kNone with no flag.
        for (const auto& key : kKeypadNavigation)
            if (key.scanCode == scanCode)
                return key.code == kNone ? kNone : (key.code | kKeypad);
    }
    const bool inTable = scanCode >= 0 && scanCode < kSize;
    // Scan codes outside the table skip it and go straight to the layout lookup.
    if (inTable && m_byKey[scanCode] != kUnknown)
        return m_byKey[scanCode];
    const std::uint32_t character = layout ? layout(scanCode) : 0;
    if (character == 0)
        return kNone;
    const auto code = static_cast<std::int32_t>(upperCase(character));
    // Only releases store the result, so presses of an unknown key ask the layout until a release
    // fills the entry. The next refill starts again from the fixed table.
    if (keyUp && inTable)
        m_byKey[scanCode] = code;
    return code;
}

std::int32_t KeyTables::physicalKey(int scanCode) const
{
    return scanCode >= 0 && scanCode < kSize ? m_physical[scanCode] : kUnknown;
}

std::int32_t KeyTables::byKey(int scanCode) const
{
    return scanCode >= 0 && scanCode < kSize ? m_byKey[scanCode] : kUnknown;
}

KeyTables& keyTables()
{
    static KeyTables tables;
    return tables;
}

} // namespace VQ::UIA
