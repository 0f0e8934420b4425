#pragma once
// A misbehaving XDND source for the bad-input tests: it announces what it
// likes and then answers conversions wrongly, never, or vanishes. Xlib's
// macros stay out of the tests' headers.

#include <chrono>
#include <string>

struct _XDisplay;
union _XEvent;

namespace VQ::UIA::Test {

class RogueXdndSource {
public:
    enum class eAnswer { Never, HundredMegabytesIncr };

    explicit RogueXdndSource(const std::string& display);
    ~RogueXdndSource();
    RogueXdndSource(const RogueXdndSource&) = delete;
    RogueXdndSource& operator=(const RogueXdndSource&) = delete;

    bool connected() const { return m_display != nullptr; }
    // Enters the top-level `target` with UTF8_STRING and `extraTypes` more.
    void enter(unsigned long target, int extraTypes);
    // True when the target answered "accepted".
    bool position(int rootX, int rootY);
    // True when XdndFinished came within the time.
    bool dropAndAwaitFinished(eAnswer answer, std::chrono::milliseconds limit);
    void vanish();

private:
    unsigned long atom(const char* name) const;
    void send(const char* type, long l1, long l2, long l3, long l4);
    // The next client message of that type for our window, or none in time.
    bool awaitMessage(const char* type, std::chrono::milliseconds limit, _XEvent& out, eAnswer answer);

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_target = 0;
    unsigned long m_deliverTo = 0;
};

} // namespace VQ::UIA::Test
