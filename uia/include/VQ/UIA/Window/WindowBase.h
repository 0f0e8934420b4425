#pragma once
// The platform-independent front of a window: an event target that owns its
// implementation object while the native window exists.
#include "VQ/UIA/App/EventTarget.h"
#include "VQ/UIA/Geometry.h"
#include "VQ/UIA/Window/WindowCreateParams.h"

#include <memory>
#include <string>
#include <vector>

namespace VQ::UIA {

namespace DETAIL {
class WindowImpl;
}

class WindowBase : public EventTarget {
public:
    WindowBase();
    // A native window still open is closed without further events.
    ~WindowBase() override;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    virtual void setCursor(int cursorIndex);
    virtual void resetCursor();
    // True claims the key for the platform's own handling: no key events.
    virtual bool preTranslateKey(int /*scanCode*/, bool /*down*/) { return false; }
    virtual int hostQuery() const { return 0; }

    // Each does nothing without an implementation.
    // The first time a hidden window is shown it receives 1000013 first.
    void show(bool visible);
    bool setIcon(int resourceId);
    void setTitle(const std::string& utf8);
    void invalidate();
    void invalidateRect(const tRect& logical);
    void invalidateRegion(const std::vector<tRect>& logical);
    void updateNow();
    float pictureScale() const;
    tSize clientSize() const;
    bool isVisible() const;
    // Destroys the native window (1000001 is sent first).
    void destroy();

    void setDeleteOnDestroy(bool on) { m_deleteOnDestroy = on; }
    bool deleteOnDestroy() const { return m_deleteOnDestroy; }
    bool layered() const { return m_layered; }
    bool layeredPaint() const { return m_layeredPaint; }
    WindowBase* parent() const { return m_parent; }
    DETAIL::WindowImpl* impl() const { return m_impl.get(); }

protected:
    // Attaches the implementation and creates the native window; the
    // implementation stays attached (without a native window) on failure.
    bool createWith(std::unique_ptr<DETAIL::WindowImpl> impl, const WindowCreateParams& params);

private:
    friend class DETAIL::WindowImpl;

    std::unique_ptr<DETAIL::WindowImpl> m_impl;
    WindowBase* m_parent = nullptr;
    bool m_deleteOnDestroy = false;
    bool m_layered = false;
    bool m_layeredPaint = false;
    bool m_shownBefore = false;
};

} // namespace VQ::UIA
