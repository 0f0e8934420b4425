#pragma once
// Builds a widget tree from lines of text, two blanks of indent per depth:
//   KIND ID [class=STYLE] [dir=N] [flex=N] [breadth] [hidden]
// and prints it back as "PATH X Y W H VX VY VW VH" per widget in tree order.
#include "VQ/VWL/Widget/Bar.h"
#include "VQ/VWL/Widget/Button.h"
#include "VQ/VWL/Widget/Label.h"

#include <sstream>
#include <string>
#include <vector>

namespace VQ::VWL::WidgetTest {

inline WidgetPtr widgetOfKind(const std::string& kind)
{
    if (kind == "Label")
        return Label::create();
    if (kind == "Button")
        return Button::create();
    return Bar::create();
}

// Returns the root; ids are the second word of each line.
inline WidgetPtr treeFromText(const std::string& text, std::string& rootId)
{
    std::vector<WidgetPtr> stack;
    WidgetPtr root;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        const std::size_t depth = first / 2;
        std::istringstream words(line.substr(first));
        std::string kind, id, word;
        words >> kind >> id;
        WidgetPtr widget = widgetOfKind(kind);
        auto* bar = dynamic_cast<Bar*>(widget.get());
        std::string style;
        int direction = Bar::DirectionLeftToRight;
        bool hidden = false;
        while (words >> word) {
            if (word.rfind("class=", 0) == 0)
                style = word.substr(6);
            else if (word.rfind("dir=", 0) == 0)
                direction = std::stoi(word.substr(4));
            else if (word.rfind("flex=", 0) == 0 && bar)
                bar->setFlexibleIndex(std::stoi(word.substr(5)));
            else if (word == "breadth" && bar)
                bar->setBreadthFunction(&Bar::standardBreadth);
            else if (word == "hidden")
                hidden = true;
        }
        if (bar)
            bar->setDirection(direction, style);
        else if (!style.empty())
            widget->setStyleName(style);
        widget->setVisible(!hidden);
        stack.resize(depth);
        if (depth == 0) {
            root = widget;
            rootId = id;
        } else if (!stack.empty()) {
            stack.back()->addChild(widget, id);
        }
        stack.push_back(widget);
    }
    return root;
}

inline void dumpLayout(Widget& widget, const std::string& parentPath, std::ostream& out)
{
    const std::string path = parentPath.empty() ? widget.id().text() : parentPath + "/" + widget.id().text();
    const Rect v = widget.visibleRect();
    out << path << ' ' << widget.absoluteX() << ' ' << widget.absoluteY() << ' ' << widget.width() << ' '
        << widget.height() << ' ' << v.x << ' ' << v.y << ' ' << v.width << ' ' << v.height << '\n';
    for (const auto& child : widget.children())
        dumpLayout(*child, path, out);
}

} // namespace VQ::VWL::WidgetTest
