/*
 * Window adds nothing to WindowBase, and MainWindow nothing to Window.
 */
#pragma once
#include "VQ/UIA/Window/WindowBase.h"

namespace VQ::UIA {

class Window : public WindowBase {};

class MainWindow : public Window {};

} // namespace VQ::UIA
