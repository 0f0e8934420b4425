#pragma once
// A picture named by a stylesheet, read through the resource manager on first
// use. Until then it is only the resource name.
#include <memory>
#include <string>
#include <utility>

namespace VQ::UIA {
class Picture;
}

namespace VQ::VWL {

class LazyPicture {
public:
    LazyPicture() = default;
    explicit LazyPicture(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }

    // Empty until the picture has been loaded.
    const std::shared_ptr<UIA::Picture>& picture() const { return m_picture; }
    void setPicture(std::shared_ptr<UIA::Picture> picture) { m_picture = std::move(picture); }

    bool operator==(const LazyPicture&) const = default;

private:
    std::string m_name;
    std::shared_ptr<UIA::Picture> m_picture;
};

} // namespace VQ::VWL
