/*
 * Keeps one SDL system cursor per framework cursor index in a static table of 17 owned handles.
 * loadCursors fills the table, releaseCursors frees every handle, and cursor() looks one up.
 * Several indices share the same system shape. The slot at kHiddenCursor is never filled, so
 * looking it up yields null.
 */
#include "SdlCursors.h"

#include <array>
#include <memory>

namespace VQ::UIA::DETAIL {

namespace {

struct tCursorDeleter {
    void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
};
using tCursor = std::unique_ptr<SDL_Cursor, tCursorDeleter>;

constexpr std::array<SDL_SystemCursor, 17> kSystemCursors = {
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_IBEAM,
    SDL_SYSTEM_CURSOR_NO,       SDL_SYSTEM_CURSOR_SIZEALL,   SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,
    SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZEWE,    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_WAIT,
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_ARROW,
    SDL_SYSTEM_CURSOR_ARROW,
};

std::array<tCursor, 17>& table()
{
    static std::array<tCursor, 17> cursors;
    return cursors;
}

} // namespace

// Returns true even when no cursor could be created. A later call replaces every filled slot.
bool loadCursors()
{
    // A driver without cursors (the dummy one) leaves the table empty; the
    // window then keeps whatever the system shows.
    for (std::size_t i = 0; i < kSystemCursors.size(); ++i)
        if (static_cast<int>(i) != kHiddenCursor)
            table()[i].reset(SDL_CreateSystemCursor(kSystemCursors[i]));
    return true;
}

void releaseCursors()
{
    for (auto& entry : table())
        entry.reset();
}

// Gives null for an index outside 0..16, for the hidden slot, and for a slot whose creation
// failed.
SDL_Cursor* cursor(int index)
{
    if (index < 0 || index >= static_cast<int>(kSystemCursors.size()))
        return nullptr;
    return table()[index].get();
}

} // namespace VQ::UIA::DETAIL
