#pragma once
// A framework window on an SDL window: software-rendered, presented through
// the window surface.
#include "VQ/UIA/Window/WindowImpl.h"

#include <SDL.h>

#include <memory>
#include <optional>

namespace VQ::UIA::DETAIL {

class DropTargetImplX11;

class SdlWindowImpl final : public WindowImpl {
public:
    explicit SdlWindowImpl(WindowBase& owner);
    ~SdlWindowImpl() override;

    // The live window with this SDL window id, or null.
    static SdlWindowImpl* fromId(std::uint32_t id);
    // Every live window, for the loop's paint pass.
    static void forEach(void (*visit)(SdlWindowImpl&));
    static bool anyOpen();

    bool createNative(const WindowCreateParams& params) override;
    bool hasNativeWindow() const override { return m_window != nullptr; }
    std::uint32_t nativeId() const override { return m_id; }
    bool isVisible() const override;
    void setTitle(const std::string& utf8) override;
    bool setIcon(int resourceId) override;
    void setCursor(int cursorIndex) override;
    void resetCursor() override;
    void show(bool visible) override;
    void raise() override;
    void destroy() override;
    tSize clientSize() const override;
    tPoint position() const override;
    void updateNow() override { paint(); }

    // InputHost
    void setMouseCapture(bool on) override;
    void raiseWindow() override { raise(); }
    std::uint32_t layoutCharacter(int scanCode) const override;
    bool cursorHidden() const override;
    tPoint cursorOnScreen() const override;
    tRect virtualScreen() const override;
    tPoint primaryScreenCentre() const override;
    void warpCursor(tPoint screen) override;

    // The loop hands over the events of this window.
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleInput(const SDL_Event& event);
    // Paints the dirty area, if any; true when something was presented.
    bool paint();
    // The close request: asks 1000012 and destroys unless refused.
    void requestClose();
    SDL_Window* sdlWindow() const { return m_window; }

private:
    void applySizeLimits();
    void noteDisplayConnection();
    void createDropTarget();
    void sendSizeState();

    SDL_Window* m_window = nullptr; // destroyed by destroy() or the destructor
    // Option 0x400; goes before the native window.
    std::unique_ptr<DropTargetImplX11> m_dropTarget;
    std::uint32_t m_id = 0;
    bool m_destroying = false;
    std::optional<std::uint32_t> m_background; // 0x00RRGGBB
};

} // namespace VQ::UIA::DETAIL
