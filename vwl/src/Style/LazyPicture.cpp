/*
 * Loads a named picture on demand for each scale and remembers every result in m_loaded.
 */
#include "VQ/VWL/Style/LazyPicture.h"

#include "VQ/VWL/Resource/ManagerContainer.h"

#include "VQ/UIA/Picture/Picture.h"

namespace VQ::VWL {

// A missing scale falls back to a scaled copy of the 1.0 picture, which is loaded first if needed.
// The result is cached even when null, so get(2.0f) with no such asset loads once and caches both
// scales.
std::shared_ptr<UIA::Picture> LazyPicture::get(float scale) const
{
    auto it = m_loaded->byScale.find(scale);
    if (it != m_loaded->byScale.end())
        return it->second;
    ManagerContainer* manager = ManagerContainer::instance();
    // Without a resource manager nothing is tried, so nothing is remembered.
    if (!manager)
        return nullptr;
    std::shared_ptr<UIA::Picture> picture = manager->getPicture(m_name, m_request, scale);
    if (!picture && scale != 1.0f) {
        if (auto base = get(1.0f))
            picture = base->scaledCopy(scale, false);
    }
    m_loaded->byScale[scale] = picture;
    return picture;
}

// Reads only the 1.0 entry and never loads anything.
std::shared_ptr<UIA::Picture> LazyPicture::picture() const
{
    auto it = m_loaded->byScale.find(1.0f);
    return it == m_loaded->byScale.end() ? nullptr : it->second;
}

void LazyPicture::setPicture(std::shared_ptr<UIA::Picture> picture) { m_loaded->byScale[1.0f] = std::move(picture); }

} // namespace VQ::VWL
