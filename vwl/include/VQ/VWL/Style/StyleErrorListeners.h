#pragma once
// The process-wide list of functions that receive stylesheet errors, as the
// text "Stylesheet error: <sheet>:<line> - <message>". It starts empty; a
// program or a test registers what it wants to see.
#include <cstdint>
#include <functional>
#include <string>

namespace VQ::VWL {

using StyleErrorListener = std::function<void(const std::string& text)>;

class StyleErrorListeners {
public:
    using tId = std::uint64_t;

    // Listeners are called in registration order; a listener may add or
    // remove listeners, which takes effect from the next error on.
    static tId add(StyleErrorListener listener);
    static void remove(tId id);
    static void notify(const std::string& text);
};

// Registers a listener for its own lifetime.
class ScopedStyleErrorListener {
public:
    explicit ScopedStyleErrorListener(StyleErrorListener listener)
        : m_id(StyleErrorListeners::add(std::move(listener)))
    {
    }
    ~ScopedStyleErrorListener() { StyleErrorListeners::remove(m_id); }
    ScopedStyleErrorListener(const ScopedStyleErrorListener&) = delete;
    ScopedStyleErrorListener& operator=(const ScopedStyleErrorListener&) = delete;

private:
    StyleErrorListeners::tId m_id;
};

} // namespace VQ::VWL
