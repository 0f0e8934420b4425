/*
 * Starts and stops the SDL platform layer. platformInit brings SDL video up once, installs the X11
 * drag source, the loop's wake descriptor, the cursor table and the SDL message-box backend.
 * platformExit restores the previous message-box backend, frees the cursors, closes the wake
 * descriptor and shuts video down. Flags keep repeated calls from starting video or installing the
 * backend twice. Monitor and keyboard-layout queries are also answered through SDL.
 */
#include "DropSourceImplX11.h"
#include "SdlCursors.h"
#include "SdlMessageBox.h"
#include "SdlEventLoop.h"

#include "src/App/PlatformLayer.h"

#include <SDL.h>

#include <memory>

namespace VQ::UIA::DETAIL {

namespace {

bool g_videoStarted = false;
std::shared_ptr<GP::MessageBoxBackend> g_previousBackend;
bool g_backendInstalled = false;

} // namespace

bool platformInit()
{
    if (!g_videoStarted) {
        // Software presentation: without it SDL draws through OpenGL, which
        // costs memory and start-up time for nothing here.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Closing the last window must go through the close question, and
        // signals keep their default meaning.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            SDL_Log("video initialisation failed: %s", SDL_GetError());
            return false;
        }
        g_videoStarted = true;
        // Drops arrive through our own XDND target; SDL must not answer too.
        for (Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE})
            SDL_EventState(type, SDL_DISABLE);
    }
    if (!DETAIL::dragSourcePlatform())
        DETAIL::installDragSourcePlatform(std::make_unique<DropSourceImplX11>());
    if (!initLoopWake())
        return false;
    // Its result is ignored: without cursors the window keeps the system's pointer.
    loadCursors();
    if (!g_backendInstalled) {
        // The backend that was there before is kept so platformExit can put it back.
        g_previousBackend = GP::setMessageBoxBackend(std::make_shared<SdlMessageBox>());
        g_backendInstalled = true;
    }
    return true;
}

void platformExit()
{
    if (g_backendInstalled) {
        GP::setMessageBoxBackend(std::move(g_previousBackend));
        g_backendInstalled = false;
    }
    releaseCursors();
    exitLoopWake();
    if (g_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        g_videoStarted = false;
    }
}

// A display whose bounds cannot be read is skipped, and its usable area falls back to the full
// bounds. SDL's x, y, w, h become left, top, right, bottom: {1920, 0, 1280, 1024} gives right 3200
// and bottom 1024.
std::vector<tMonitor> enumerateMonitors()
{
    std::vector<tMonitor> monitors;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        SDL_Rect usable{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        if (SDL_GetDisplayUsableBounds(i, &usable) != 0)
            usable = bounds;
        monitors.push_back({{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h},
                            {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h}});
    }
    return monitors;
}

// Gives 0 for keycodes below 32, for Delete, and for keys SDL marks with SDLK_SCANCODE_MASK as
// having no character; otherwise the keycode's value.
std::uint32_t layoutCharacter(int scanCode)
{
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scanCode));
    if (key < 32 || key == SDLK_DELETE || (key & SDLK_SCANCODE_MASK))
        return 0;
    return static_cast<std::uint32_t>(key);
}

} // namespace VQ::UIA::DETAIL
