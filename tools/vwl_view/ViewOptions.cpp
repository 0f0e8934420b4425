/*
 * Parses vwl-view's arguments into tViewOptions. Options may appear anywhere. Each option that
 * takes a value uses the next argument, and a bad value ends parsing with a message in error. Any
 * other argument that starts with '-' and is longer than one character is refused. What remains
 * must be exactly two words: the stylesheet, then the tree file.
 */
#include "ViewOptions.h"

#include <charconv>
#include <cmath>

namespace VQ::VWL::View {

const char* const kUsage =
    "usage: vwl-view [--scale S] [--size WxH] [--dump-layout] [--png FILE] [--window] STYLESHEET TREE\n"
    "  STYLESHEET  a stylesheet name, from ./skin/stylesheets or else the embedded ones\n"
    "  TREE        a file with one widget per line (KIND ID [class=..] [dir=N] [flex=N] [breadth]\n"
    "              [hidden] [disabled] [vertical] [autosize] [text=\"..\"] [attr.NAME=VALUE]),\n"
    "              two blanks of indent per depth\n"
    "  --scale     for the layout dump and the PNG; the window paints at its own scale (1)\n"
    "  --window    a window titled vwl-view; standard input takes 'text PATH T', 'attr PATH N V',\n"
    "              'hide PATH', 'show PATH'; each repaint prints 'painted' and its rectangles\n";

namespace {

// Keeps the picture's byte count well inside 32 bits at any scale we take.
constexpr std::int32_t kMaxExtent = 8192;
constexpr float kMaxScale = 8.0f;

bool readInt(const std::string& text, std::int32_t& value)
{
    // from_chars must use up the whole text, so "12 " and "+12" are refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool readSize(const std::string& text, std::int32_t& width, std::int32_t& height)
{
    // Split at the first lowercase 'x': "640x480" gives 640 and 480, while "640X480" is refused.
    const auto x = text.find('x');
    return x != std::string::npos && readInt(text.substr(0, x), width) && readInt(text.substr(x + 1), height)
           && width > 0 && height > 0 && width <= kMaxExtent && height <= kMaxExtent;
}

bool readScale(const std::string& text, float& scale)
{
    std::size_t used = 0;
    try {
        // stof throws when there is no number or it is out of range. Both cases become false here.
        scale = std::stof(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    // Trailing text such as "2px" stops at used = 1 and is refused. So are NaN, infinity and
    // anything outside (0, 8].
    return used == text.size() && std::isfinite(scale) && scale > 0.0f && scale <= kMaxScale;
}

} // namespace

std::optional<tViewOptions> parseViewOptions(const std::vector<std::string>& arguments, std::string& error)
{
    tViewOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // When a next argument exists, an option takes it as its value even if it looks like a
        // flag: "--png --window" names a file "--window".
        const bool hasValue = i + 1 < arguments.size();
        if (arg == "--dump-layout") {
            options.dumpLayout = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--scale") {
            if (!hasValue || !readScale(arguments[++i], options.scale)) {
                error = "--scale wants a number above 0 and up to 8";
                return std::nullopt;
            }
        } else if (arg == "--size") {
            if (!hasValue || !readSize(arguments[++i], options.width, options.height)) {
                error = "--size wants WxH, each from 1 to 8192";
                return std::nullopt;
            }
        } else if (arg == "--png") {
            if (!hasValue || arguments[i + 1].empty()) {
                error = "--png wants a file name";
                return std::nullopt;
            }
            options.pngFile = arguments[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    // Too many and too few positional words both end up here.
    if (positional.size() != 2) {
        error = "a stylesheet and a tree file are needed";
        return std::nullopt;
    }
    options.stylesheet = positional[0];
    options.treeFile = positional[1];
    return options;
}

} // namespace VQ::VWL::View
