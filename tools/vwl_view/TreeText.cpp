/*
 * Builds a widget tree from indented text and reads the tree back out. treeFromText splits the
 * text into lines and checks each line's indent against a stack of open parents. It splits the
 * line into words with wordsOf, builds the widget with widgetFromWords and adds it under the
 * parent one level up. A bad line is recorded and skipped rather than ending the parse.
 * widgetAtPath follows ids down from the root, dumpLayout prints each widget's rectangles depth
 * first, and setWidgetText sets the text on the kinds that carry one.
 */
#include "TreeText.h"

#include "VQ/VWL/Widget/Bar.h"
#include "VQ/VWL/Widget/Button.h"
#include "VQ/VWL/Widget/Label.h"
#include "VQ/VWL/Widget/MultilineText.h"

#include <charconv>
#include <optional>

namespace VQ::VWL::View {

namespace {

// The line's words; a quoted part keeps its blanks.
std::optional<std::vector<std::string>> wordsOf(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        // Blanks and tabs separate words. Inside quotes they stay part of the word.
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        bool quoted = false;
        for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
            const char c = line[i];
            // Quote marks switch quoting and are dropped, so a"b c"d is the single word "ab cd".
            if (c == '"') {
                quoted = !quoted;
            } else if (quoted && c == '\\' && i + 1 < line.size()) {
                const char next = line[++i];
                word.push_back(next == 'n' ? '\n' : next);
            } else {
                word.push_back(c);
            }
        }
        // A quote still open at the end of the line rejects the whole line.
        if (quoted)
            return std::nullopt;
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<std::int32_t> numberOf(std::string_view text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12x", "" and values outside 32 bits all give nullopt.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool isDirection(std::optional<std::int32_t> code)
{
    return code && (*code == Bar::DirectionLeftToRight || *code == Bar::DirectionRightToLeft ||
                    *code == Bar::DirectionTopToBottom || *code == Bar::DirectionBottomToTop);
}

WidgetPtr widgetOfKind(std::string_view kind)
{
    if (kind == "Bar")
        return Bar::create();
    if (kind == "Label")
        return Label::create();
    if (kind == "Button")
        return Button::create();
    if (kind == "MultilineLabel")
        return MultilineLabel::create();
    // Null for an unknown kind. The caller reports the kind.
    return nullptr;
}

// Labels and buttons share the text panel's switches.
template <typename Switch>
bool setTextPanelSwitch(Widget& widget, Switch on)
{
    // Any other kind returns false, so the word counts as not understood.
    if (auto* label = dynamic_cast<Label*>(&widget))
        on(*label);
    else if (auto* button = dynamic_cast<Button*>(&widget))
        on(*button);
    else
        return false;
    return true;
}

struct tLine {
    WidgetPtr widget;
    std::string id;
};

// One widget from its words; the error text when a word is not understood.
std::optional<tLine> widgetFromWords(const std::vector<std::string>& words, std::string& error)
{
    if (words.size() < 2) {
        error = "a kind and an id are needed";
        return std::nullopt;
    }
    // The first word is the kind and the second is the id. Later words are options.
    tLine line{widgetOfKind(words[0]), words[1]};
    if (!line.widget) {
        error = "unknown kind " + words[0];
        return std::nullopt;
    }
    // Null when the widget is not a Bar, so dir, flex and breadth fall through to "not understood"
    // on other kinds.
    auto* bar = dynamic_cast<Bar*>(line.widget.get());
    std::string style;
    // The direction and the style are applied together only after all the words are read, so dir=
    // and class= may come in either order.
    std::int32_t direction = Bar::DirectionLeftToRight;
    for (std::size_t i = 2; i < words.size(); ++i) {
        const std::string& word = words[i];
        const auto equals = word.find('=');
        // A word without '=' is its own key with an empty value. That is why "class" alone is not
        // understood.
        const std::string key = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
        bool understood = true;
        if (key == "class" && equals != std::string::npos)
            style = value;
        else if (key == "dir" && bar && isDirection(numberOf(value)))
            direction = *numberOf(value);
        else if (key == "flex" && bar && numberOf(value))
            bar->setFlexibleIndex(*numberOf(value));
        else if (word == "breadth" && bar)
            bar->setBreadthFunction(&Bar::standardBreadth);
        else if (word == "hidden")
            line.widget->setVisible(false);
        else if (word == "disabled")
            line.widget->setEnabled(false);
        else if (word == "vertical")
            understood = setTextPanelSwitch(*line.widget, [](auto& panel) { panel.setVerticalText(true); });
        else if (word == "autosize")
            understood = setTextPanelSwitch(*line.widget, [](auto& panel) { panel.setAutoSize(true); });
        else if (key == "text" && equals != std::string::npos)
            understood = setWidgetText(*line.widget, value);
        else if (key.rfind("attr.", 0) == 0 && key.size() > 5 && equals != std::string::npos)
            line.widget->setAttribute(key.substr(5), value);
        else
            understood = false;
        if (!understood) {
            error = "not understood: " + word;
            return std::nullopt;
        }
    }
    // A Bar takes its style through setDirection. Other widgets get a style name only when one was
    // given.
    if (bar)
        bar->setDirection(direction, style);
    else if (!style.empty())
        line.widget->setStyleName(style);
    return line;
}

void dumpFrom(const Widget& widget, const std::string& parentPath, std::ostream& out)
{
    // A root "main" with a child "top" gives the paths "main" and "main/top".
    const std::string path = parentPath.empty() ? widget.id().text() : parentPath + "/" + widget.id().text();
    const Rect v = widget.visibleRect();
    out << path << ' ' << widget.absoluteX() << ' ' << widget.absoluteY() << ' ' << widget.width() << ' '
        << widget.height() << ' ' << v.x << ' ' << v.y << ' ' << v.width << ' ' << v.height << '\n';
    for (const auto& child : widget.children())
        dumpFrom(*child, path, out);
}

} // namespace

tTree treeFromText(std::string_view text)
{
    tTree tree;
    std::vector<WidgetPtr> stack;
    std::size_t number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line with no newline is consumed whole. The counter includes blank and comment
        // lines, so each error names the file's own line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        const auto first = line.find_first_not_of(' ');
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        auto fail = [&](const std::string& what) {
            tree.errors.push_back("line " + std::to_string(number) + ": " + what);
        };
        // Two blanks make one level: four blanks give depth 2, which needs at least two open
        // widgets on the stack. An odd indent is refused, and so is a second line at depth 0.
        const std::size_t depth = first / 2;
        if (first % 2 != 0 || depth > stack.size() || (depth == 0 && tree.root)) {
            fail("indent does not fit the tree");
            continue;
        }
        const auto words = wordsOf(line.substr(first));
        if (!words) {
            fail("unterminated quote");
            continue;
        }
        std::string error;
        auto parsed = widgetFromWords(*words, error);
        if (!parsed) {
            fail(error);
            continue;
        }
        // Cutting the stack to the line's depth leaves its parent at back(). For example, after a
        // depth-2 widget, a depth-1 line keeps only the root and is added under it. A line that
        // failed leaves the stack as it was.
        stack.resize(depth);
        if (depth == 0) {
            tree.root = parsed->widget;
            tree.rootId = parsed->id;
        } else {
            stack.back()->addChild(parsed->widget, parsed->id);
        }
        stack.push_back(parsed->widget);
    }
    return tree;
}

Widget* widgetAtPath(Widget& root, std::string_view path)
{
    Widget* at = nullptr;
    // The first segment must equal the root's id, including when the path is empty. Each later
    // segment picks the first child with that id. For example, "main/top/ok" goes from main to top
    // to ok.
    while (!path.empty() || !at) {
        const auto slash = path.find('/');
        const std::string_view id = path.substr(0, slash);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        if (!at) {
            if (root.id().text() != id)
                return nullptr;
            at = &root;
            continue;
        }
        Widget* next = nullptr;
        for (const auto& child : at->children())
            if (child->id().text() == id) {
                next = child.get();
                break;
            }
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

void dumpLayout(const Widget& root, std::ostream& out) { dumpFrom(root, "", out); }

bool setWidgetText(Widget& widget, const std::string& text)
{
    // Only Label, Button and MultilineLabel carry text. Any other widget is left unchanged and
    // gives false.
    if (auto* label = dynamic_cast<Label*>(&widget))
        label->setText(text);
    else if (auto* button = dynamic_cast<Button*>(&widget))
        button->setText(text);
    else if (auto* lines = dynamic_cast<MultilineLabel*>(&widget))
        lines->setText(text);
    else
        return false;
    return true;
}

} // namespace VQ::VWL::View
