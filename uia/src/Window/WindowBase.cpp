/*
 * The public front of a window: it forwards each call to an owned platform impl, and does nothing
 * or returns defaults when there is none. createWith installs the impl once, and destruction
 * detaches, destroys and retires it. The impl may take itself away through WindowImpl::retire, so
 * m_impl can become null while events are handled.
 */
#include "VQ/UIA/Window/WindowBase.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/Window/WindowImpl.h"
#include "VQ/UIA/Window/WindowLifetime.h"

namespace VQ::UIA {

WindowBase::WindowBase() = default;

WindowBase::~WindowBase()
{
    if (!m_impl)
        return;
    // The derived parts are gone: no events reach this front any more.
    m_impl->detachOwner();
    m_impl->destroy();
    // Hands the impl to retireWindowImpl rather than deleting it in place.
    DETAIL::retireWindowImpl(std::move(m_impl));
}

void WindowBase::setCursor(int cursorIndex)
{
    if (m_impl)
        m_impl->setCursor(cursorIndex);
}

void WindowBase::resetCursor()
{
    if (m_impl)
        m_impl->resetCursor();
}

void WindowBase::show(bool visible)
{
    if (!m_impl)
        return;
    // kAboutToShow goes out only on the first show of a hidden window; the flag is set before
    // sending, so a nested show call does not send it again.
    if (visible && !m_shownBefore && !m_impl->isVisible()) {
        m_shownBefore = true;
        m_impl->sendEvent(EventCode::kAboutToShow, nullptr);
    }
    // Checked again because handling kAboutToShow may lead to WindowImpl::retire, which moves
    // m_impl out of this front.
    if (m_impl)
        m_impl->show(visible);
}

bool WindowBase::setIcon(int resourceId) { return m_impl && m_impl->setIcon(resourceId); }

void WindowBase::setTitle(const std::string& utf8)
{
    if (m_impl)
        m_impl->setTitle(utf8);
}

void WindowBase::invalidate()
{
    if (m_impl)
        m_impl->invalidate();
}

void WindowBase::invalidateRect(const tRect& logical)
{
    if (m_impl)
        m_impl->invalidateRect(logical);
}

void WindowBase::invalidateRegion(const std::vector<tRect>& logical)
{
    if (m_impl)
        m_impl->invalidateRegion(logical);
}

void WindowBase::updateNow()
{
    if (m_impl)
        m_impl->updateNow();
}

float WindowBase::pictureScale() const { return m_impl ? m_impl->pictureScale() : 1.0f; }

tSize WindowBase::clientSize() const { return m_impl ? m_impl->clientSize() : tSize{}; }

bool WindowBase::isVisible() const { return m_impl && m_impl->isVisible(); }

void WindowBase::destroy()
{
    if (m_impl)
        m_impl->destroy();
}

bool WindowBase::createWith(std::unique_ptr<DETAIL::WindowImpl> impl, const WindowCreateParams& params)
{
    // Only one impl per front; a failed createNative still leaves the impl installed, so a later
    // createWith returns false.
    if (m_impl || !impl)
        return false;
    m_impl = std::move(impl);
    return m_impl->createNative(params);
}

} // namespace VQ::UIA
