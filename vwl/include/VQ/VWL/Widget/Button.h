#pragma once
// A text panel that reacts to the pointer and, in an Enter-key mode, to Enter.
#include "VQ/VWL/Widget/ButtonImpl.h"
#include "VQ/VWL/Widget/TextPanel.h"

namespace VQ::VWL {

class Button : public TextPanel<Button>, public ButtonImpl {
public:
    static constexpr const char* kTypeName = "Button";

    enum eEnterMode : int { EnterNone = 0, EnterClicks = 1, EnterDoubleClicks = 2 };

    void onEvent(int code, void* payload) override;
    bool onKey(int code, void* payload) override;
    void onTimer() override;

    // Pane ticks from entering until the timer signals; 0 for none.
    void setHoverTicks(std::int32_t ticks) { m_hoverTicks = std::max(ticks, 0); }
    std::int32_t hoverTicks() const { return m_hoverTicks; }
    // Off: a double click counts as another click.
    void setDoubleClickEnabled(bool on) { m_doubleClick = on; }
    bool doubleClickEnabled() const { return m_doubleClick; }
    void setEnterMode(int mode) { m_enterMode = mode; }
    int enterMode() const { return m_enterMode; }

private:
    void stopCountdown();

    std::int32_t m_hoverTicks = 0;
    bool m_doubleClick = false;
    int m_enterMode = EnterNone;
    bool m_countdownRunning = false;
};

using ButtonPtr = std::shared_ptr<Button>;

} // namespace VQ::VWL
