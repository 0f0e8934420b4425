/*
 * Checks how KeyTables turns scan codes into two values. Key codes follow the active layout and
 * Num Lock; physical keys name the key as on a US board. Two layout callbacks stand in for the
 * platform: usLayout for the main block, and germanLayout, which differs from it in three keys.
 * refill reads a layout into the tables, and keyCode also takes the layout to ask about keys that
 * have no entry.
 */
#include "VQ/UIA/Input/KeyCodes.h"
#include "VQ/UIA/Input/KeyTables.h"
#include "VQ/UIA/Input/Modifiers.h"

#include <gtest/gtest.h>

namespace VQ::UIA {
namespace {

// What the keys of the main block type, by HID usage.
std::uint32_t usLayout(int scanCode)
{
    // Scan codes 0x04 to 0x1D give 'a' to 'z' and 0x1E to 0x26 give '1' to '9'; keys not listed
    // type nothing and return 0.
    if (scanCode >= 0x04 && scanCode <= 0x1D)
        return 'a' + (scanCode - 0x04);
    if (scanCode >= 0x1E && scanCode <= 0x26)
        return '1' + (scanCode - 0x1E);
    if (scanCode == 0x27)
        return '0';
    if (scanCode == 0x2C)
        return ' ';
    if (scanCode == 0x33)
        return ';';
    return 0;
}

// Y and Z swapped, umlauts where the US layout has punctuation.
std::uint32_t germanLayout(int scanCode)
{
    switch (scanCode) {
    case ScanCode::kY:
        return 'z';
    case ScanCode::kZ:
        return 'y';
    case 0x33:
        return 0xF6; // ö
    default:
        return usLayout(scanCode);
    }
}

TEST(KeyTables, KeypadAndMainBlockDigitsDifferInCodeAndPhysicalKey)
{
    KeyTables tables;
    tables.refill(usLayout);
    // Keypad 5 and main 5 get distinct codes, and the keypad one keeps the same value as its
    // physical key.
    EXPECT_EQ(tables.keyCode(ScanCode::kKeypad5, true, false, usLayout), 0x800035);
    EXPECT_EQ(tables.physicalKey(ScanCode::kKeypad5), 0x800035);
    EXPECT_EQ(tables.keyCode(ScanCode::k5, true, false, usLayout), '5');
    EXPECT_EQ(tables.physicalKey(ScanCode::k5), '5');
    EXPECT_EQ(tables.keyCode(ScanCode::kKeypadDecimal, true, false, usLayout), KeyCode::kKeypad | ',');
    // Num Lock off: the keypad keys are the navigation keys printed on them.
    EXPECT_EQ(tables.keyCode(ScanCode::kKeypad1, false, false, usLayout), KeyCode::kKeypad | KeyCode::kEnd);
    // Without Num Lock, keypad 5 has no navigation key and yields kNone.
    EXPECT_EQ(tables.keyCode(ScanCode::kKeypad5, false, false, usLayout), KeyCode::kNone);
}

TEST(KeyTables, FixedKeysKeepTheirCodesOnEveryLayout)
{
    KeyTables tables;
    tables.refill(germanLayout);
    const struct {
        int scanCode;
        std::int32_t code;
    } cases[] = {
        {ScanCode::kEscape, KeyCode::kEscape}, {0x2A, KeyCode::kBackspace}, {0x2B, KeyCode::kTab},
        {ScanCode::kEnter, KeyCode::kEnter},   {0x58, KeyCode::kKeypad | KeyCode::kEnter},
        {0x49, KeyCode::kInsert},              {0x4C, KeyCode::kDelete},
        {0x4A, KeyCode::kHome},                {0x4D, KeyCode::kEnd},
        {0x4B, KeyCode::kPageUp},              {0x4E, KeyCode::kPageDown},
        {0x52, KeyCode::kUp},                  {0x51, KeyCode::kDown},
        {0x50, KeyCode::kLeft},                {0x4F, KeyCode::kRight},
        {ScanCode::kNumLock, KeyCode::kNumLock}, {ScanCode::kF1, KeyCode::kF1},
        {ScanCode::kF10, KeyCode::kF10},       {0x45, KeyCode::kF12},
    };
    for (const auto& c : cases) {
        // The scan code is streamed so a failing case names its key.
        EXPECT_EQ(tables.keyCode(c.scanCode, true, false, germanLayout), c.code) << c.scanCode;
        EXPECT_EQ(tables.physicalKey(c.scanCode), c.code) << c.scanCode;
    }
}

TEST(KeyTables, LayoutDecidesTheCodeAndTheUsLayoutNamesThePhysicalKey)
{
    KeyTables tables;
    tables.refill(germanLayout);
    // The layout gives lower-case 'z' for the Y key and the code is its upper-case form, while the
    // physical key stays 'Y'.
    EXPECT_EQ(tables.keyCode(ScanCode::kY, true, false, germanLayout), 'Z');
    EXPECT_EQ(tables.physicalKey(ScanCode::kY), 'Y');
    EXPECT_EQ(tables.keyCode(0x33, true, false, germanLayout), 0xD6); // Ö, upper case
    EXPECT_EQ(tables.physicalKey(0x33), ';');
    // usLayout returns nothing for 0x34 and 0x35, so their physical names come from the tables
    // themselves rather than the callback.
    EXPECT_EQ(tables.physicalKey(0x34), '"');
    EXPECT_EQ(tables.physicalKey(0x35), '~');
    // A layout change refills from scratch.
    tables.refill(usLayout);
    EXPECT_EQ(tables.keyCode(ScanCode::kY, true, false, usLayout), 'Y');
    EXPECT_EQ(tables.byKey(0x33), ';');
}

TEST(KeyTables, KeyWithoutAnEntryAsksTheLayoutAndCachesItOnRelease)
{
    KeyTables tables;
    // A null layout leaves no entries filled, so every key must ask the callback passed to
    // keyCode.
    tables.refill(nullptr);
    int asked = 0;
    auto counting = [&](int scanCode) {
        ++asked;
        return usLayout(scanCode);
    };
    EXPECT_EQ(tables.keyCode(ScanCode::kA, true, false, counting), 'A');
    EXPECT_EQ(tables.keyCode(ScanCode::kA, true, true, counting), 'A');
    EXPECT_EQ(tables.keyCode(ScanCode::kA, true, false, counting), 'A');
    // The first press asks, the release asks again and stores the answer, and the third call uses
    // the stored one, hence two questions.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(tables.keyCode(0xE0, true, false, counting), KeyCode::kNone); // Control types nothing
    // Scan code 300 lies beyond the table, giving kNone as a key code and kUnknown as a physical
    // key.
    EXPECT_EQ(tables.keyCode(300, true, true, counting), KeyCode::kNone);   // beyond the table
    EXPECT_EQ(tables.physicalKey(300), KeyCode::kUnknown);
}

TEST(ModifierMask, SuperCountsOnlyWithAnotherModifier)
{
    using Modifier::tKeyboardState;
    EXPECT_EQ(Modifier::mask({}), 0u);
    // Super alone gives no mask; with Shift it adds 0x01000000 next to Shift's 0x10000000.
    EXPECT_EQ(Modifier::mask(tKeyboardState{.super = true}), 0u);
    EXPECT_EQ(Modifier::mask(tKeyboardState{.shift = true, .super = true}), 0x11000000u);
    EXPECT_EQ(Modifier::mask(tKeyboardState{.control = true}), 0x20000000u);
    EXPECT_EQ(Modifier::mask(tKeyboardState{.alt = true}), 0x40000000u);
    // Caps Lock counts as another modifier here, so Super's bit appears beside Caps Lock's
    // 0x02000000.
    EXPECT_EQ(Modifier::mask(tKeyboardState{.capsLockOn = true, .super = true}), 0x03000000u);
    EXPECT_EQ(Modifier::mask(tKeyboardState{true, true, true, true, true}), 0x73000000u);
}

} // namespace
} // namespace VQ::UIA
