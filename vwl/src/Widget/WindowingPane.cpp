/*
 * WindowingPane ties a widget tree to a standalone window through the nested PaneWindow, which
 * passes each window event to handleWindowEvent before the base window sees it. Window creation
 * registers a timer against the window, and each tick advances the widgets and invalidates only
 * their dirty rectangles. Paint events draw into a back-buffer Picture that persists between
 * paints and is redrawn in full only when its pixel size or scale changes. The timer is removed
 * either when the window is destroyed or when the pane is, and a null m_timer marks it as gone.
 */
#include "VQ/VWL/Widget/WindowingPane.h"

#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Input/InputRecords.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Window/DeviceContext.h"
#include "VQ/UIA/Window/PicturePixels.h"
#include "VQ/UIA/Window/StandaloneWindow.h"

#include <cmath>

namespace VQ::VWL {

// The pane owns this window through m_window and resets it in its destructor, so the referenced
// pane outlives it.
class WindowingPane::PaneWindow final : public UIA::StandaloneWindow {
public:
    explicit PaneWindow(WindowingPane& pane) : m_pane(pane) {}
    bool handleEvent(int code, void* data) override
    {
        const bool handled = m_pane.handleWindowEvent(code, data);
        // A drag a widget took is answered: the application must not
        // answer it a second time over the widget's record.
        if (handled && code >= UIA::EventCode::kDragFirst && code <= UIA::EventCode::kDragLast)
            return true;
        // Events other than handled drags also reach the base window, and the result is true if
        // either side handled them.
        const bool standalone = UIA::StandaloneWindow::handleEvent(code, data);
        return handled || standalone;
    }

private:
    WindowingPane& m_pane;
};

WindowingPane::WindowingPane() : m_window(std::make_unique<PaneWindow>(*this)) {}

WindowingPane::~WindowingPane()
{
    // The timer is keyed by the window pointer, so it is removed before that window is reset.
    if (m_timer && UIA::Application::instance())
        UIA::Application::instance()->timers().removeTimer(m_window.get(), m_timer);
    m_timer = nullptr;
    m_window.reset();
}

bool WindowingPane::create(const UIA::WindowCreateParams& params) { return m_window->create(params); }

UIA::StandaloneWindow* WindowingPane::window() const { return m_window.get(); }

void WindowingPane::onTick()
{
    tick();
    update();
    if (!takeRepaint())
        return;
    // Only the dirty rectangles go to the window; without any, a repaint
    // was asked for without a place (a new style set): all of it.
    if (dirtyRegion().isEmpty()) {
        m_window->invalidate();
        return;
    }
    std::vector<UIA::tRect> rects;
    for (const Rect& r : dirtyRegion().rects())
        rects.push_back({r.x, r.y, Widget::saturate(r.right()), Widget::saturate(r.bottom())});
    m_window->invalidateRegion(rects);
}

void WindowingPane::fitRootToClient()
{
    const UIA::tSize size = m_window->clientSize();
    // A client size with a zero or negative side leaves the root's size unchanged.
    if (root() && size.width > 0 && size.height > 0)
        root()->setSize(size.width, size.height);
}

bool WindowingPane::handleWindowEvent(int code, void* data)
{
    using namespace UIA::EventCode;
    switch (code) {
    case kWindowCreated:
        if (auto* app = UIA::Application::instance())
            m_timer = app->timers().addTimer(m_window.get(), 0, 0);
        setScale(m_window->pictureScale());
        fitRootToClient();
        update();
        return true;
    case kSizeState:
        fitRootToClient();
        // Returning false lets the base window handle the size change as well.
        return false;
    case kWindowDestroyed:
        if (m_timer && UIA::Application::instance())
            UIA::Application::instance()->timers().removeTimer(m_window.get(), m_timer);
        m_timer = nullptr;
        return false;
    case kTimer:
        onTick();
        return true;
    case kScaleChanged:
        setScale(m_window->pictureScale());
        return false;
    case kMouseMove:
    case kMouseDrag:
    case kMouseEnter: {
        const auto* record = static_cast<const UIA::tPositionRecord*>(data);
        mouseMove(record->x, record->y, record->modifiers);
        return true;
    }
    case kMouseLeave:
        mouseLeave();
        return true;
    case kMouseButton:
        mouseButton(*static_cast<const UIA::tButtonRecord*>(data));
        return true;
    case kKeyDown:
        return key(code, data);
    case kDragQuery:
        return dragEvent(code, data);
    case kPaint: {
        auto* context = static_cast<UIA::DeviceContext*>(data);
        const float scale = context->pictureScale();
        setScale(scale);
        update();
        const UIA::tSize size = m_window->clientSize();
        // The canvas is sized in device pixels, so a 400 by 300 client at scale 1.5 gives a 600 by
        // 450 canvas.
        const std::int32_t width = std::int32_t(std::lround(float(size.width) * scale));
        const std::int32_t height = std::int32_t(std::lround(float(size.height) * scale));
        if (!m_canvas)
            m_canvas = std::make_unique<UIA::Picture>();
        // The back buffer keeps what was painted; only a new buffer or scale
        // needs the whole pane again.
        if (m_canvas->width() != width || m_canvas->height() != height || scale != m_paintedScale) {
            m_canvas->resize(width, height, true);
            // A resize or scale change starts from opaque black and then repaints every widget.
            m_canvas->fillAll(0xFF000000);
            m_paintedScale = scale;
            paint(*m_canvas);
        } else {
            // When size and scale are unchanged, only the dirty parts are redrawn over the kept
            // buffer.
            repaintDirty(*m_canvas);
        }
        context->drawPicture(UIA::PicturePixels(*m_canvas));
        return true;
    }
    default:
        return false;
    }
}

} // namespace VQ::VWL
