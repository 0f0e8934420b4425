#pragma once
// The shared cursor table: index -> system cursor. Index 12 hides the cursor.
#include <SDL.h>

namespace VQ::UIA::DETAIL {

inline constexpr int kHiddenCursor = 12;

bool loadCursors();
void releaseCursors();
// Null for the hidden cursor, an unknown index, or where the video driver
// has no cursors.
SDL_Cursor* cursor(int index);

} // namespace VQ::UIA::DETAIL
