#pragma once
// A top-level window of its own; the application's main window. Closing it
// asks the application whether it may quit (event 10002); its destruction
// quits the application.
#include "VQ/UIA/Window/Window.h"

namespace VQ::UIA {

class StandaloneWindow : public MainWindow {
public:
    ~StandaloneWindow() override;

    // Creates the native window and becomes the application's main window.
    bool create(const WindowCreateParams& params);
    bool handleEvent(int code, void* data) override;
};

} // namespace VQ::UIA
