#pragma once
// The commands vwl-view's window takes on standard input:
//   text PATH T      the widget's text becomes T (the rest of the line)
//   attr PATH N V    attribute N becomes V (the rest of the line)
//   hide PATH, show PATH
#include <string>

namespace VQ::VWL {
class Widget;
}

namespace VQ::VWL::View {

// False, with the reason in error, when the line is no command or names no
// widget of the tree.
bool runViewCommand(Widget& root, const std::string& line, std::string& error);

} // namespace VQ::VWL::View
