/*
 * Hands out shared FreeType render caches for each font key, pixel size and hinting choice, from a
 * process-wide singleton that owns one FreeType library. A key's font bytes are stored on its
 * first request, and later requests for that key reuse them, whatever bytes they pass. Caches are
 * held only weakly. A cache lives while some caller holds it, and after release the next request
 * rebuilds it with a fresh face. Each face holds shared pointers to the library and the bytes, so
 * both outlive it.
 */
#include "VQ/UIA/Font/FontManager.h"

#include "FreeTypeHandles.h"

namespace VQ::UIA {

namespace {

// Puts the size above the low 8 bits and hinting in bit 0. For example, size 16 with hinting gives
// (16 << 8) | 1 = 4097. A negative size is reinterpreted as its unsigned 32-bit value.
std::uint64_t cacheKey(std::int32_t pixelSize, bool hinting)
{
    return (std::uint64_t(std::uint32_t(pixelSize)) << 8) | (hinting ? 1u : 0u);
}

// The face at the size, or null when FreeType refuses the bytes, finds no
// Unicode map or rejects the size.
std::unique_ptr<FTRenderCache::tFace> openFace(const std::shared_ptr<FontManager::tLibrary>& library,
                                               const FontManager::tFontBytes& bytes, std::int32_t pixelSize)
{
    if (!library->handle || !bytes || bytes->empty() || pixelSize <= 0)
        return nullptr;
    auto face = std::make_unique<FTRenderCache::tFace>(library, bytes);
    if (FT_New_Memory_Face(library->handle, bytes->data(), FT_Long(bytes->size()), 0, &face->handle) != 0) {
        // Cleared so that the destructor of tFace does not call FT_Done_Face on a face that never
        // opened.
        face->handle = nullptr;
        return nullptr;
    }
    // Returning null here destroys face, and its destructor releases the opened FreeType face.
    if (FT_Select_Charmap(face->handle, FT_ENCODING_UNICODE) != 0
        || FT_Set_Pixel_Sizes(face->handle, 0, FT_UInt(pixelSize)) != 0)
        return nullptr;
    // Metrics divide by the units per em; a face without them cannot be measured.
    if (face->handle->units_per_EM == 0)
        return nullptr;
    return face;
}

} // namespace

FontManager& FontManager::instance()
{
    static FontManager manager;
    return manager;
}

FontManager::FontManager() : m_library(std::make_shared<tLibrary>()) {}

FontManager::~FontManager() = default;

std::shared_ptr<FTRenderCache> FontManager::renderCache(const tFaceKey& key, tFontBytes bytes,
                                                        std::int32_t pixelSize, bool hinting)
{
    auto found = m_faces.find(key);
    if (found == m_faces.end()) {
        // An unknown key with no bytes cannot be opened, so nothing is stored for it.
        if (!bytes)
            return nullptr;
        found = m_faces.emplace(key, tFaceData{std::move(bytes), {}}).first;
    }
    tFaceData& data = found->second;
    // For a new size and hinting pair, operator[] inserts an empty weak pointer, which lock turns
    // into null.
    std::weak_ptr<FTRenderCache>& slot = data.caches[cacheKey(pixelSize, hinting)];
    if (auto alive = slot.lock())
        return alive;
    // If opening fails, the slot stays empty and the bytes stay stored, so a later call tries
    // again.
    auto face = openFace(m_library, data.bytes, pixelSize);
    if (!face)
        return nullptr;
    auto cache = std::make_shared<FTRenderCache>(std::move(face), pixelSize, hinting);
    slot = cache;
    return cache;
}

} // namespace VQ::UIA
