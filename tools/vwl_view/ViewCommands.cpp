/*
 * Carries out one command line against the tree. It reads the command word and a path, finds the
 * widget at that path, then shows or hides it, sets its text or sets one attribute. The text and
 * the attribute value are the rest of the line, so blanks inside them are kept.
 */
#include "ViewCommands.h"

#include "TreeText.h"

#include "VQ/VWL/Widget/Widget.h"

namespace VQ::VWL::View {

namespace {

// The next blank-separated word of the line from pos on; pos moves past it
// and one blank.
std::string nextWord(const std::string& line, std::size_t& pos)
{
    const std::size_t start = line.find_first_not_of(' ', pos);
    if (start == std::string::npos) {
        pos = line.size();
        return {};
    }
    const std::size_t end = line.find(' ', start);
    // Only the one blank after the word is skipped: in "text a/b  hi" the text is " hi", with its
    // leading blank.
    pos = end == std::string::npos ? line.size() : end + 1;
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

bool runViewCommand(Widget& root, const std::string& line, std::string& error)
{
    std::size_t pos = 0;
    const std::string command = nextWord(line, pos);
    const std::string path = nextWord(line, pos);
    Widget* widget = path.empty() ? nullptr : widgetAtPath(root, path);
    // The path is looked up before this check, but an unknown command is reported ahead of a
    // missing widget.
    if (command != "text" && command != "attr" && command != "hide" && command != "show") {
        error = "unknown command: " + line;
        return false;
    }
    if (!widget) {
        error = "no widget at " + path;
        return false;
    }
    if (command == "hide" || command == "show") {
        widget->setVisible(command == "show");
        return true;
    }
    if (command == "text") {
        if (!setWidgetText(*widget, line.substr(pos)))
            error = path + " has no text";
        // The result is read from error, so the caller's error string must arrive empty.
        return error.empty();
    }
    const std::string name = nextWord(line, pos);
    if (name.empty()) {
        error = "attr wants a name";
        return false;
    }
    // An empty value is allowed and is passed on as it stands.
    widget->setAttribute(name, line.substr(pos));
    return true;
}

} // namespace VQ::VWL::View
