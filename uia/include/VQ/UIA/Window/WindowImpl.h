#pragma once
// The implementation object behind a front window: owns the native window,
// turns the platform's window events into framework events, paints, and
// converts between logical and physical coordinates. The platform derives
// from it; the rules that do not depend on the platform live here.
#include "VQ/UIA/Input/InputTranslator.h"
#include "VQ/UIA/Geometry.h"
#include "VQ/UIA/Window/InvalidArea.h"
#include "VQ/UIA/Window/WindowCreateParams.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VQ::UIA {
class WindowBase;
class StandaloneWindow;
} // namespace VQ::UIA

namespace VQ::UIA::DETAIL {

class WindowImpl : public InputHost {
public:
    explicit WindowImpl(WindowBase& owner);
    ~WindowImpl() override;
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;

    virtual bool createNative(const WindowCreateParams& params) = 0;
    virtual bool hasNativeWindow() const = 0;
    // The platform's id for the native window; 0 when there is none.
    virtual std::uint32_t nativeId() const = 0;
    virtual bool isVisible() const = 0;
    virtual void setTitle(const std::string& utf8) = 0;
    // The embedded ICON resource with that id; false when it is missing or
    // cannot be decoded.
    virtual bool setIcon(int resourceId) = 0;
    virtual void setCursor(int cursorIndex) = 0;
    virtual void resetCursor() = 0;
    // Shows without activating, or hides.
    virtual void show(bool visible) = 0;
    // To the top (restored first when minimised).
    virtual void raise() = 0;
    // Sends 1000001, destroys the native window and detaches from the front;
    // the object itself is deleted once no handler of the window runs.
    virtual void destroy() = 0;
    virtual tSize clientSize() const = 0; // logical
    virtual tPoint position() const = 0;  // top-left corner, screen
    // Paints what is invalid now.
    virtual void updateNow() = 0;
    virtual void setRawMotion(bool on) { m_input.setRawMotion(on); }

    // Logical rectangles; the dirty area is kept in physical pixels.
    void invalidate();
    void invalidateRect(const tRect& logical);
    void invalidateRegion(const std::vector<tRect>& logical);
    const std::vector<tRect>& dirtyRects() const { return m_dirty.rects(); }
    std::vector<tRect> takeDirty() { return m_dirty.take(); }
    // The physical rectangles the last paint put on the screen.
    const std::vector<tRect>& lastPresented() const { return m_presented; }

    float exactScale() const;
    float pictureScale() const;

    // To the front window; unhandled and bubble: on to the application.
    bool sendEvent(int code, void* data, bool bubble = false);

    WindowBase* owner() const { return m_owner; }
    // The front is going away without its native window being destroyed first.
    void detachOwner();
    // The front to delete with this object (deleteOnDestroy), once retired.
    WindowBase* frontToDelete() const { return m_frontToDelete; }
    int busy() const { return m_busy; }
    bool destroyed() const { return m_destroyed; }
    bool ownsFront() const { return m_ownsFront; }
    InputTranslator& input() { return m_input; }
    const std::string& title() const { return m_title; }
    std::optional<tSize> fixedSize() const { return m_fixedSize; }

    // InputHost
    bool sendInputEvent(int code, void* data, bool bubble) override { return sendEvent(code, data, bubble); }
    float inputScale() const override { return exactScale(); }

    // Raised around every message handled for the window.
    class BusyScope {
    public:
        explicit BusyScope(WindowImpl& impl) : m_impl(impl) { ++m_impl.m_busy; }
        ~BusyScope() { --m_impl.m_busy; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        WindowImpl& m_impl;
    };

protected:
    // Takes the parameters every platform reads the same way.
    void applyCreateParams(const WindowCreateParams& params);
    // The native window is gone: the front lets go of this object, which
    // lives on until no handler of the window runs.
    void retire();

    WindowBase* m_owner;
    int m_busy = 0;
    bool m_titleModified = false;
    bool m_noActivate = false;
    bool m_hasParent = false;
    std::string m_title;
    bool m_scaleWithDpi = false;
    bool m_perMonitorAware = false;
    int m_dpi = 96;
    bool m_cursorSet = false;
    int m_cursor = 0;
    std::optional<tSize> m_fixedSize; // logical client size
    InvalidArea m_dirty; // physical
    std::vector<tRect> m_presented;
    bool m_destroyed = false;
    bool m_ownsFront = false;
    WindowBase* m_frontToDelete = nullptr;
    InputTranslator m_input;
};

// The platform's implementation of a standalone top-level window.
std::unique_ptr<WindowImpl> makeStandaloneWindowImpl(StandaloneWindow& owner);

} // namespace VQ::UIA::DETAIL
