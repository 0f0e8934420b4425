#pragma once
// The application base of programs whose windows hold widget panes. It adds
// nothing yet to the framework's application; programs derive from it so
// that what widget applications come to share has one place.
#include "VQ/UIA/App/Application.h"

namespace VQ::VWL {

class App : public UIA::Application {
public:
    App();
    ~App() override;
};

} // namespace VQ::VWL
