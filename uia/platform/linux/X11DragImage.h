#pragma once
// The picture that follows the pointer during a drag started here: an
// override-redirect window that takes no input. With alpha on a 32-bit
// visual; otherwise the Shape extension cuts out the colour key
// RGB(192, 192, 192); with neither there is no image and the drag runs on.
#include "VQ/UIA/DragDrop/DragImage.h"

#include <X11/Xlib.h>

#include <optional>

namespace VQ::UIA::DETAIL {

class X11Connection;

class X11DragImage {
public:
    // `onMoved` runs after each move (our windows repaint what it uncovered).
    X11DragImage(X11Connection& connection, const std::optional<tDragImage>& image, void (*onMoved)() = nullptr);
    ~X11DragImage();
    X11DragImage(const X11DragImage&) = delete;
    X11DragImage& operator=(const X11DragImage&) = delete;

    // The pointer's place on the screen.
    void moveTo(int x, int y);
    bool shown() const { return m_window != None; }
    static bool isImageWindow(Window window);

private:
    bool createWithAlpha(const Picture& picture, int width, int height);
    bool createWithColourKey(const Picture& picture, int width, int height);
    void put(Visual* visual, int depth, const Picture& picture, int width, int height, bool premultiply);

    X11Connection& m_connection;
    Window m_window = None;
    Colormap m_colormap = None;
    tPoint m_hotSpot;
    int m_lastX = -100000, m_lastY = -100000;
    void (*m_onMoved)();
};

} // namespace VQ::UIA::DETAIL
