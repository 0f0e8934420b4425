/*
 * The platform-independent part of a window implementation. It records creation options on itself
 * and its front, converts logical invalid rectangles to physical pixels for the dirty list,
 * derives its scales from DPI, and routes events first to the front and then to the application.
 * retire takes the impl away from its front and hands it to retireWindowImpl, noting the front for
 * deletion when the front asked to be deleted on destroy.
 */
#include "VQ/UIA/Window/WindowImpl.h"

#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/Window/WindowBase.h"
#include "VQ/UIA/Window/WindowLifetime.h"
#include "VQ/UIA/Window/WindowScale.h"

namespace VQ::UIA::DETAIL {

WindowImpl::WindowImpl(WindowBase& owner) : m_owner(&owner), m_input(*this) {}

WindowImpl::~WindowImpl() = default;

void WindowImpl::applyCreateParams(const WindowCreateParams& params)
{
    if (params.flags & CreateFlag::kTitle)
        m_title = params.title;
    m_scaleWithDpi = params.scaleWithDpi != 0;
    m_noActivate = (params.options & CreateOption::kNoActivate) != 0;
    // A parent counts only when both the flag and a non-null parent are given; otherwise the
    // front's parent is cleared.
    m_hasParent = (params.flags & CreateFlag::kParent) && params.parentWindow;
    if (m_owner) {
        m_ownsFront = m_owner->deleteOnDestroy();
        // Layered creation turns on both the layered and the layered-paint flags of the front.
        if (params.options & CreateOption::kLayered)
            m_owner->m_layered = m_owner->m_layeredPaint = true;
        m_owner->m_parent = m_hasParent ? params.parentWindow : nullptr;
    }
    // A fixed size needs both the option and a size in the params.
    if ((params.options & CreateOption::kFixedSize) && (params.flags & CreateFlag::kSize))
        m_fixedSize = tSize{params.rect.width(), params.rect.height()};
}

void WindowImpl::detachOwner()
{
    // From here on, events reach only the application and retire leaves the front alone.
    m_owner = nullptr;
    m_ownsFront = false;
}

void WindowImpl::retire()
{
    m_destroyed = true;
    WindowBase* front = m_owner;
    // Acts only while the front still owns this impl; otherwise it just marks the impl destroyed.
    if (!front || front->m_impl.get() != this)
        return;
    m_frontToDelete = m_ownsFront ? front : nullptr;
    // Moves ownership out of the front, leaving its m_impl null, before m_owner is cleared.
    std::unique_ptr<WindowImpl> self = std::move(front->m_impl);
    m_owner = nullptr;
    retireWindowImpl(std::move(self));
}

void WindowImpl::invalidate()
{
    const tSize size = clientSize();
    // Covers the whole client area, in physical pixels.
    m_dirty.add({0, 0, toPhysical(size.width, exactScale()), toPhysical(size.height, exactScale())});
}

void WindowImpl::invalidateRect(const tRect& logical)
{
    const float scale = exactScale();
    const tSize size = clientSize();
    const tRect client{0, 0, toPhysical(size.width, scale), toPhysical(size.height, scale)};
    // Logical edges are scaled to physical pixels and clipped to the client, so parts outside are
    // dropped and an empty result is ignored by add.
    const tRect physical = intersect({toPhysical(logical.left, scale), toPhysical(logical.top, scale),
                                      toPhysical(logical.right, scale), toPhysical(logical.bottom, scale)},
                                     client);
    m_dirty.add(physical);
}

void WindowImpl::invalidateRegion(const std::vector<tRect>& logical)
{
    for (const tRect& rect : logical)
        invalidateRect(rect);
}

float WindowImpl::exactScale() const { return exactScaleFor(m_perMonitorAware, m_dpi); }

float WindowImpl::pictureScale() const { return pictureScaleFor(m_scaleWithDpi, exactScale()); }

bool WindowImpl::sendEvent(int code, void* data, bool bubble)
{
    BusyScope busy(*this);
    // The front gets the event first; when it is unhandled and bubbling is asked for, the
    // application gets it, with a null owner after detachOwner.
    bool handled = m_owner && m_owner->sendEvent(code, data);
    if (!handled && bubble) {
        if (Application* application = Application::instance())
            handled = application->forwardEvent(code, data, m_owner);
    }
    return handled;
}

} // namespace VQ::UIA::DETAIL
