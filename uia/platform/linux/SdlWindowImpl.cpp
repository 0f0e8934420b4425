/*
 * Implements a framework window on one SDL window. Each created window is entered in a static map
 * from SDL window id to its SdlWindowImpl, through which the event loop routes events (fromId) and
 * visits windows for painting (forEach). The entry is removed on destroy or destruction.
 * createNative builds a hidden window from the create parameters, handleWindowEvent and
 * handleInput turn SDL events into framework events, and paint fills the dirty rectangles, lets
 * the owner draw through an SdlDeviceContext and presents just those rectangles. SDL gets physical
 * pixels, and sizes reported back are made logical with exactScale.
 */
#include "SdlWindowImpl.h"

#include "DropTargetImplX11.h"
#include "IconLoader.h"
#include "SdlCursors.h"
#include "SdlDeviceContext.h"
#include "SdlEventLoop.h"
#include "SdlModifiers.h"

#include "src/App/PlatformLayer.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Input/KeyCodes.h"
#include "VQ/UIA/Input/Modifiers.h"
#include "VQ/UIA/Window/Monitors.h"
#include "VQ/UIA/Window/SizeLimits.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowScale.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <map>

namespace VQ::UIA::DETAIL {

namespace {

std::map<std::uint32_t, SdlWindowImpl*>& registry()
{
    static std::map<std::uint32_t, SdlWindowImpl*> windows;
    return windows;
}

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
// Used when the create parameters ask for colour 0.
constexpr std::uint32_t kSystemWindowColour = 0xF0F0F0;

// Other buttons map to 0, which handleInput drops.
std::int32_t buttonOf(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return MouseButton::kLeft;
    case SDL_BUTTON_RIGHT:
        return MouseButton::kRight;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::kMiddle;
    default:
        return 0;
    }
}

} // namespace

std::unique_ptr<WindowImpl> makeStandaloneWindowImpl(StandaloneWindow& owner)
{
    return std::make_unique<SdlWindowImpl>(owner);
}

SdlWindowImpl::SdlWindowImpl(WindowBase& owner) : WindowImpl(owner) {}

SdlWindowImpl::~SdlWindowImpl()
{
    // The drop target goes first. The registry entry and SDL window remain only when destroy has
    // not already removed them.
    m_dropTarget.reset();
    if (m_window) {
        registry().erase(m_id);
        SDL_DestroyWindow(m_window);
    }
}

SdlWindowImpl* SdlWindowImpl::fromId(std::uint32_t id)
{
    auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second;
}

void SdlWindowImpl::forEach(void (*visit)(SdlWindowImpl&))
{
    // A visit may close a window: walk a copy of the ids.
    std::vector<std::uint32_t> ids;
    for (const auto& entry : registry())
        ids.push_back(entry.first);
    for (std::uint32_t id : ids)
        if (SdlWindowImpl* window = fromId(id))
            visit(*window);
}

// Fails when a window already exists, when a parent is flagged but has no native window, or when
// SDL cannot create one.
bool SdlWindowImpl::createNative(const WindowCreateParams& params)
{
    if (m_window)
        return false;
    applyCreateParams(params);
    if ((params.flags & CreateFlag::kParent) && (!params.parentWindow || !params.parentWindow->impl()))
        return false;
    if (params.flags & CreateFlag::kColour)
        m_background = params.colour == 0 ? kSystemWindowColour : (params.colour & 0xFFFFFF);

    const float scale = exactScale();
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    if (params.flags & CreateFlag::kSize) {
        const bool physical = params.flags & CreateFlag::kPhysicalSize;
        // Sizes are logical unless kPhysicalSize is set, and are converted with toPhysical at the
        // window's scale.
        width = physical ? params.rect.width() : toPhysical(params.rect.width(), scale);
        height = physical ? params.rect.height() : toPhysical(params.rect.height(), scale);
    }
    // The window manager draws the frame outside SDL's size: every size here
    // is a client size.
    int x = SDL_WINDOWPOS_UNDEFINED;
    int y = SDL_WINDOWPOS_UNDEFINED;
    if (params.flags & CreateFlag::kPosition) {
        // keepOnScreen may move the requested corner, using the width and the monitors.
        const tPoint corner = keepOnScreen({params.rect.left, params.rect.top}, width, monitorList().monitors);
        x = corner.x;
        y = corner.y;
    }
    // Created hidden; show makes it visible.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!(params.options & CreateOption::kFixedSize))
        flags |= SDL_WINDOW_RESIZABLE;
    if (params.options & CreateOption::kFrameless)
        flags |= SDL_WINDOW_BORDERLESS;
    // A zero or negative size becomes 1 pixel.
    m_window = SDL_CreateWindow(m_title.c_str(), x, y, width > 0 ? width : 1, height > 0 ? height : 1, flags);
    if (!m_window)
        return false;
    m_id = SDL_GetWindowID(m_window);
    // Registered before any event is sent, so fromId finds it while kWindowCreated is handled.
    registry()[m_id] = this;
    // Gives the event loop the X11 descriptor to sleep on.
    noteDisplayConnection();
    if (params.options & CreateOption::kAcceptDrops)
        createDropTarget();
    applySizeLimits();
    BusyScope busy(*this);
    sendEvent(EventCode::kWindowCreated, nullptr);
    return true;
}

bool SdlWindowImpl::anyOpen() { return !registry().empty(); }

void SdlWindowImpl::noteDisplayConnection()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Only the X11 subsystem reports a descriptor. On other drivers the loop keeps its 10 ms
    // checks.
    if (SDL_GetWindowWMInfo(m_window, &info) && info.subsystem == SDL_SYSWM_X11)
        setDisplayFd(ConnectionNumber(info.info.x11.display));
}

void SdlWindowImpl::createDropTarget()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    // SDL takes XdndAware away when its own drop handling is off; that
    // request must reach the server before ours sets it.
    XSync(info.info.x11.display, False);
    m_dropTarget = DropTargetImplX11::create(*this, info.info.x11.window);
}

// A fixed-size window does not ask its owner. Without an answer, the limits run from 1 to
// kMaxTrackSize.
void SdlWindowImpl::applySizeLimits()
{
    tSizeLimits answer;
    if (!m_fixedSize)
        sendEvent(EventCode::kSizeLimits, &answer);
    const tTrackLimits defaults{{1, 1}, {kMaxTrackSize, kMaxTrackSize}};
    const tTrackLimits limits = computeTrackLimits(m_fixedSize, exactScale(), answer, {0, 0}, defaults);
    SDL_SetWindowMinimumSize(m_window, limits.minimum.width, limits.minimum.height);
    SDL_SetWindowMaximumSize(m_window, limits.maximum.width, limits.maximum.height);
}

bool SdlWindowImpl::isVisible() const
{
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN);
}

void SdlWindowImpl::setTitle(const std::string& utf8)
{
    m_title = utf8;
    // m_title keeps the bare title; only the shown one gets '*' when modified.
    if (m_window)
        SDL_SetWindowTitle(m_window, (m_titleModified ? utf8 + "*" : utf8).c_str());
}

bool SdlWindowImpl::setIcon(int resourceId)
{
    if (!m_window)
        return false;
    // Fails without a native window or when the resource gives no picture.
    tSurface icon = loadIcon(resourceId);
    if (!icon)
        return false;
    SDL_SetWindowIcon(m_window, icon.get());
    return true;
}

void SdlWindowImpl::setCursor(int cursorIndex)
{
    m_cursorSet = true;
    m_cursor = cursorIndex;
    // SDL_ShowCursor is global, so the hidden cursor hides the pointer over every window.
    if (cursorIndex == kHiddenCursor) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    // An index without a cursor leaves the pointer shown in its previous shape.
    if (SDL_Cursor* shape = cursor(cursorIndex))
        SDL_SetCursor(shape);
}

void SdlWindowImpl::resetCursor()
{
    m_cursorSet = false;
    SDL_ShowCursor(SDL_ENABLE);
    // Index 0 holds the arrow.
    if (SDL_Cursor* arrow = cursor(0))
        SDL_SetCursor(arrow);
}

void SdlWindowImpl::show(bool visible)
{
    if (!m_window)
        return;
    if (visible) {
        SDL_ShowWindow(m_window);
        // The first frame of a shown window is painted.
        invalidate();
    } else {
        SDL_HideWindow(m_window);
    }
}

void SdlWindowImpl::raise()
{
    if (!m_window || m_noActivate)
        return;
    // A minimised window is restored before raising; a no-activate window is left alone.
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(m_window);
    SDL_RaiseWindow(m_window);
}

void SdlWindowImpl::destroy()
{
    // A handler of 1000001 that destroys the window again finds it going.
    if (!m_window || m_destroying)
        return;
    // The destroyed event is sent while the SDL window still exists. The id then leaves the
    // registry before SDL destroys the window, so no later event reaches it, and pending dirty
    // rectangles are dropped.
    m_destroying = true;
    {
        BusyScope busy(*this);
        sendEvent(EventCode::kWindowDestroyed, nullptr);
    }
    if (input().mouseCaptured())
        SDL_CaptureMouse(SDL_FALSE);
    registry().erase(m_id);
    m_dropTarget.reset();
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    m_dirty.take();
    retire();
}

tSize SdlWindowImpl::clientSize() const
{
    if (!m_window)
        return {};
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    // SDL reports physical pixels; the framework gets logical ones.
    return {toLogical(width, exactScale()), toLogical(height, exactScale())};
}

tPoint SdlWindowImpl::position() const
{
    int x = 0;
    int y = 0;
    if (m_window)
        SDL_GetWindowPosition(m_window, &x, &y);
    return {x, y};
}

void SdlWindowImpl::setMouseCapture(bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

std::uint32_t SdlWindowImpl::layoutCharacter(int scanCode) const { return DETAIL::layoutCharacter(scanCode); }

bool SdlWindowImpl::cursorHidden() const { return SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE; }

tPoint SdlWindowImpl::cursorOnScreen() const
{
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return {x, y};
}

tRect SdlWindowImpl::virtualScreen() const { return monitorList().united; }

tPoint SdlWindowImpl::primaryScreenCentre() const
{
    SDL_Rect bounds{};
    // Display 0 is taken as primary; {0, 0, 1920, 1080} gives (960, 540), and a failed query gives
    // {}.
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return {};
    return {bounds.x + bounds.w / 2, bounds.y + bounds.h / 2};
}

void SdlWindowImpl::warpCursor(tPoint screen) { SDL_WarpMouseGlobal(screen.x, screen.y); }

void SdlWindowImpl::sendSizeState()
{
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    // 2 for minimised, 1 for maximised, 0 otherwise; minimised wins when both flags are set.
    std::int32_t state = (flags & SDL_WINDOW_MINIMIZED) ? 2 : (flags & SDL_WINDOW_MAXIMIZED) ? 1 : 0;
    sendEvent(EventCode::kSizeState, &state);
}

void SdlWindowImpl::requestClose()
{
    // Closing proceeds unless a kMayClose handler sets this to false.
    bool mayClose = true;
    sendEvent(EventCode::kMayClose, &mayClose);
    if (mayClose)
        destroy();
}

void SdlWindowImpl::handleWindowEvent(const SDL_WindowEvent& event)
{
    BusyScope busy(*this);
    switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        invalidate();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        invalidate();
        // A size change both repaints and reports the size state.
        sendSizeState();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        sendSizeState();
        break;
    case SDL_WINDOWEVENT_LEAVE:
        input().mouseLeave(modifierMask(SDL_GetModState()));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        sendEvent(EventCode::kWindowActivated, nullptr);
        sendEvent(EventCode::kFocusGained, nullptr);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Capture is dropped on focus loss before the deactivation events.
        if (input().mouseCaptured())
            input().captureLost(false);
        sendEvent(EventCode::kWindowDeactivated, nullptr);
        sendEvent(EventCode::kFocusLost, nullptr);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        requestClose();
        break;
    default:
        break;
    }
}

void SdlWindowImpl::handleInput(const SDL_Event& event)
{
    BusyScope busy(*this);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        const int scanCode = event.key.keysym.scancode;
        // The owner may consume the key before the input handling sees it.
        if (owner() && owner()->preTranslateKey(scanCode, down))
            return;
        const tKeyInput key{scanCode, down, event.key.repeat != 0, (event.key.keysym.mod & KMOD_NUM) != 0,
                            modifierMask(event.key.keysym.mod)};
        const bool handled = down ? input().keyDown(key) : input().keyUp(key);
        // What the system would do with an unclaimed Alt+F4: close.
        if (!handled && down && scanCode == ScanCode::kF4 && (key.modifiers & Modifier::kAlt))
            requestClose();
        break;
    }
    case SDL_TEXTINPUT:
        input().text(event.text.text);
        break;
    case SDL_MOUSEMOTION: {
        const std::uint32_t modifiers = modifierMask(SDL_GetModState());
        input().mouseMove({static_cast<double>(event.motion.x), static_cast<double>(event.motion.y), modifiers});
        // Relative motion is forwarded only while raw motion is on.
        if (input().rawMotion())
            input().relativeMotion(event.motion.xrel, event.motion.yrel, modifiers);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const std::int32_t button = buttonOf(event.button.button);
        if (button == 0)
            break;
        input().mouseButton({static_cast<double>(event.button.x), static_cast<double>(event.button.y),
                             modifierMask(SDL_GetModState())},
                            button, event.type == SDL_MOUSEBUTTONDOWN, event.button.clicks);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = event.wheel.y;
        // A flipped wheel is negated so notches keep one direction. Horizontal wheel motion is
        // ignored.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0)
            break;
        int x = 0;
        int y = 0;
        // The position is read from SDL's current mouse state.
        SDL_GetMouseState(&x, &y);
        input().mouseWheel({static_cast<double>(x), static_cast<double>(y), modifierMask(SDL_GetModState())},
                           notches);
        break;
    }
    default:
        break;
    }
}

bool SdlWindowImpl::paint()
{
    if (!m_window)
        return false;
    // Returns false when nothing is dirty, the surface is unavailable, or every rectangle lies
    // outside it.
    const std::vector<tRect> dirty = takeDirty();
    if (dirty.empty())
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface)
        return false;
    const tRect client{0, 0, surface->w, surface->h};
    std::vector<tRect> area;
    std::vector<SDL_Rect> rects;
    for (const tRect& rect : dirty) {
        // Clipped to the surface: {600, 400, 700, 500} on a 640×480 surface becomes {600, 400,
        // 640, 480}.
        const tRect part = intersect(rect, client);
        if (part.empty())
            continue;
        area.push_back(part);
        rects.push_back({part.left, part.top, part.width(), part.height()});
    }
    if (area.empty())
        return false;
    // The background is filled first, so whatever the owner leaves undrawn shows it; 0xF0F0F0 maps
    // to 240, 240, 240.
    if (m_background) {
        const std::uint32_t rgb = *m_background;
        SDL_FillRects(surface, rects.data(), int(rects.size()),
                      SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    SdlDeviceContext context(surface, area, pictureScale(), exactScale());
    {
        BusyScope busy(*this);
        sendEvent(EventCode::kPaint, &context);
    }
    if (!m_window) // closed while painting
        return false;
    // Each rectangle on its own: what lies between them is not sent again.
    SDL_UpdateWindowSurfaceRects(m_window, rects.data(), int(rects.size()));
    // The presented rectangles are kept.
    m_presented = std::move(area);
    return true;
}

} // namespace VQ::UIA::DETAIL
