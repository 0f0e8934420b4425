#pragma once
// A picture named by a stylesheet, read through the resource manager on first
// use and kept per scale factor. Copies share what has been loaded.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace VQ::UIA {
class Picture;
}

namespace VQ::VWL {

// The picture properties a stylesheet can give, before scaling.
struct PictureRequest {
    // 0 when not given.
    std::int32_t frameCount = 0;
    bool topBottomSlicing = false;
    bool leftRightSlicing = false;
    std::int32_t marginTop = 0;
    std::int32_t marginBottom = 0;
    std::int32_t marginLeft = 0;
    std::int32_t marginRight = 0;

    auto tied() const
    {
        return std::tie(frameCount, topBottomSlicing, leftRightSlicing, marginTop, marginBottom, marginLeft,
                        marginRight);
    }
    bool operator==(const PictureRequest& other) const { return tied() == other.tied(); }
    bool operator<(const PictureRequest& other) const { return tied() < other.tied(); }
};

class LazyPicture {
public:
    LazyPicture() : m_loaded(std::make_shared<tLoaded>()) {}
    explicit LazyPicture(std::string name, PictureRequest request = {})
        : m_name(std::move(name)), m_request(request), m_loaded(std::make_shared<tLoaded>())
    {
    }

    const std::string& name() const { return m_name; }
    const PictureRequest& request() const { return m_request; }

    // Loads on first use; at a scale whose high-resolution variant is missing
    // it is the scale-1 picture resized. Empty when nothing could be loaded.
    std::shared_ptr<UIA::Picture> get(float scale) const;

    // The scale-1 picture; empty until it has been loaded.
    std::shared_ptr<UIA::Picture> picture() const;
    void setPicture(std::shared_ptr<UIA::Picture> picture);

    bool operator==(const LazyPicture& other) const { return m_name == other.m_name && m_request == other.m_request; }

private:
    struct tLoaded {
        // An entry, even an empty one, means that scale was tried.
        std::map<float, std::shared_ptr<UIA::Picture>> byScale;
    };

    std::string m_name;
    PictureRequest m_request;
    std::shared_ptr<tLoaded> m_loaded;
};

} // namespace VQ::VWL
