#pragma once
// Names that compare as handles: each distinct text is stored once in a
// process-wide table and never freed, so a handle stays valid for the
// process's lifetime and may cross threads.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace VQ::VWL {

class InternedName {
public:
    // The handle of the empty text ("none").
    InternedName();
    explicit InternedName(std::string_view text) : m_text(&intern(text)) {}

    static const std::string& intern(std::string_view text);
    static InternedName none() { return InternedName(); }

    const std::string& text() const { return *m_text; }
    bool isNone() const { return m_text->empty(); }
    const void* handle() const { return m_text; }

    bool operator==(const InternedName& other) const { return m_text == other.m_text; }
    bool operator<(const InternedName& other) const { return m_text < other.m_text; }

private:
    const std::string* m_text;
};

// The library's vocabulary, interned once at start-up.
void internVocabulary();

} // namespace VQ::VWL

template <>
struct std::hash<VQ::VWL::InternedName> {
    std::size_t operator()(const VQ::VWL::InternedName& name) const noexcept
    {
        return std::hash<const void*>()(name.handle());
    }
};
