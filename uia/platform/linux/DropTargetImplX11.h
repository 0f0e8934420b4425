#pragma once
// A window that accepts drops (option 0x400), on XDND: the SDL window
// carries XdndAware and names our connection's window as its XdndProxy, so
// that the protocol's messages reach us and not SDL.
#include "src/DragDrop/WindowDropHost.h"
#include "VQ/UIA/DragDrop/DropTargetCore.h"

#include <X11/Xlib.h>

#include <memory>

namespace VQ::UIA::DETAIL {

class X11Connection;
class X11SelectionData;
class WindowImpl;

class DropTargetImplX11 {
public:
    // Null without our own display connection.
    static std::unique_ptr<DropTargetImplX11> create(WindowImpl& window, Window nativeWindow);
    // Our drop target on that native window, for drags that stay in-process.
    static DropTargetImplX11* forWindow(Window nativeWindow);

    ~DropTargetImplX11();
    DropTargetImplX11(const DropTargetImplX11&) = delete;
    DropTargetImplX11& operator=(const DropTargetImplX11&) = delete;

    DropTargetCore& core() { return m_core; }

private:
    DropTargetImplX11(X11Connection& connection, WindowImpl& window, Window nativeWindow);
    bool onEvent(XEvent& event);
    void onEnter(const XClientMessageEvent& message);
    void onPosition(const XClientMessageEvent& message);
    void onDrop(const XClientMessageEvent& message);
    void endDrag();
    std::uint32_t keyState();

    X11Connection& m_connection;
    WindowDropHost m_host;
    DropTargetCore m_core;
    Window m_native;
    int m_handler;
    Window m_source = None;
    std::shared_ptr<X11SelectionData> m_data;
    bool m_entered = false;
    tPoint m_lastPoint;
    std::int32_t m_allowed = 0;
};

} // namespace VQ::UIA::DETAIL
