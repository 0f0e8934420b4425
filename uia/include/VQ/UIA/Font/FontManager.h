#pragma once
// The process's font faces: each face file is kept once, keyed by resource
// id or name, and hands out render caches per pixel size and hinting mode
// that live as long as some font holds them.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace VQ::UIA {

class FTRenderCache;

class FontManager {
public:
    using tFaceKey = std::variant<std::int32_t, std::string>;
    using tFontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Created on first use, thread-safe; destroyed at exit.
    static FontManager& instance();

    FontManager();
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // `bytes` are stored under the key unless the key is known already;
    // null when the face is unknown or FreeType cannot use it at that size.
    std::shared_ptr<FTRenderCache> renderCache(const tFaceKey& key, tFontBytes bytes, std::int32_t pixelSize,
                                               bool hinting);
    bool hasFace(const tFaceKey& key) const { return m_faces.count(key) != 0; }

    // FreeType's library instance, shared by the faces made from it.
    struct tLibrary;

private:
    struct tFaceData {
        tFontBytes bytes;
        std::unordered_map<std::uint64_t, std::weak_ptr<FTRenderCache>> caches;
    };

    std::shared_ptr<tLibrary> m_library;
    std::unordered_map<tFaceKey, tFaceData> m_faces;
};

} // namespace VQ::UIA
