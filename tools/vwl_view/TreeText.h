#pragma once
// A widget tree written as text, one widget per line, two blanks of indent
// per depth:
//   KIND ID [class=STYLE] [dir=N] [flex=N] [breadth] [hidden] [disabled]
//           [vertical] [autosize] [text="..."] [attr.NAME=VALUE]
// KIND is Bar, Label, Button or MultilineLabel. Values may be quoted; inside
// quotes \" \\ and \n are escapes. A widget's path is the ids from the root
// down, joined by '/'.
#include "VQ/VWL/Widget/Widget.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::VWL::View {

struct tTree {
    WidgetPtr root;
    std::string rootId;
    // "line N: what" for each line that could not be read; the line is skipped.
    std::vector<std::string> errors;
};

tTree treeFromText(std::string_view text);

// Null when no widget has that path.
Widget* widgetAtPath(Widget& root, std::string_view path);

// "PATH X Y W H VX VY VW VH" per widget in tree order: the absolute
// rectangle, then the visible one.
void dumpLayout(const Widget& root, std::ostream& out);

// The text of a widget that has one (labels, buttons, multi-line labels);
// false for the others.
bool setWidgetText(Widget& widget, const std::string& text);

} // namespace VQ::VWL::View
