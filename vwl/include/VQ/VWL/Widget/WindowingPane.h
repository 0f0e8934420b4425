#pragma once
// The pane that lives in a framework window: the window's input becomes
// widget events, its 40 ms timer drives the countdowns and the update pass,
// and its paint event paints the tree into a picture of the window's size.
#include "VQ/VWL/Widget/Pane.h"

#include <memory>

namespace VQ::UIA {
class StandaloneWindow;
struct EventTimer;
struct WindowCreateParams;
class Picture;
}

namespace VQ::VWL {

class WindowingPane : public Pane {
public:
    WindowingPane();
    ~WindowingPane() override;

    // Creates the window (the application's main window).
    bool create(const UIA::WindowCreateParams& params);
    UIA::StandaloneWindow* window() const;
    // What the window hands on; true when handled.
    virtual bool handleWindowEvent(int code, void* data);
    // The picture painted last; empty before the first paint.
    const UIA::Picture* canvas() const { return m_canvas.get(); }

private:
    class PaneWindow;

    void onTick();
    // The root takes the client size (its stylesheet limits still apply).
    void fitRootToClient();

    std::unique_ptr<PaneWindow> m_window;
    UIA::EventTimer* m_timer = nullptr;
    std::unique_ptr<UIA::Picture> m_canvas;
    float m_paintedScale = 0.0f;
};

} // namespace VQ::VWL
