/*
 * Drives the updater inside an Xvfb display by handing every shell command to runOnDisplay with
 * the stored display name. The constructor starts the program with only that display and the x11
 * driver, then by default waits for its window id. click, shoot and windowGone use that id, so
 * they need the window to have been found first. Screenshots are files: shoot writes one, and
 * read, pixel, showsNothingAt, width and height each query that file with ImageMagick or
 * tesseract. Process state is read from the ProbeProcess's output lines.
 */
#include "window/UpdaterWindowSupport.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

namespace VQ::MQ4DUO::Testing {

using namespace std::chrono_literals;

namespace {

// For xdotool's regular expressions.
std::string escaped(const std::string& title)
{
    std::string out;
    for (const char c : title) {
        // Only '(', ')' and '.' get a backslash: "Updater (1.0)" becomes "Updater \(1\.0\)".
        if (c == '(' || c == ')' || c == '.')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

} // namespace

UpdaterWindow::UpdaterWindow(const UIA::Test::XvfbServer& xvfb, const std::string& program,
                             std::vector<std::string> arguments, const std::string& title, bool waitForWindow)
    : m_display(xvfb.display()), m_title(escaped(title))
{
    // The program path becomes the first entry of the list handed to ProbeProcess.
    arguments.insert(arguments.begin(), program);
    // x11 and nothing else: a missing display must fail, not fall back.
    m_process = std::make_unique<UIA::Test::ProbeProcess>(
        arguments, std::vector<std::string>{"DISPLAY=" + m_display, "SDL_VIDEODRIVER=x11"});
    // When skipped, m_window stays empty, so calls that use the window id get an empty one.
    if (waitForWindow)
        m_window = findOwnWindow(true);
}

std::string UpdaterWindow::findOwnWindow(bool wait) const
{
    // With wait, --sync blocks until a match appears and timeout ends the wait after 15 seconds.
    // head -1 keeps the first id when the process has several matching windows. ^ and $ make the
    // title match whole.
    return run(std::string(wait ? "timeout 15 xdotool search --sync" : "xdotool search") + " --all --onlyvisible --pid " +
               std::to_string(m_process->pid()) + " --name '^" + m_title + "$' | head -1");
}

bool UpdaterWindow::showsNothingAt(const std::string& shot, const tBox& box) const
{
    std::ostringstream geometry;
    geometry << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
    // %k prints the number of distinct colours in the crop, so "1" means a uniform area. +repage
    // drops the crop's offset.
    return run("convert " + shot + " -crop " + geometry.str() + " +repage -format %k info:") == "1";
}

int UpdaterWindow::countWindows() const
{
    const std::string found = run("xdotool search --onlyvisible --name '^" + m_title + "$' | wc -l");
    // An empty result reads as 0 instead of reaching stoi.
    return found.empty() ? 0 : std::stoi(found);
}

void UpdaterWindow::click(int x, int y) const
{
    // Coordinates are relative to the window. The pause between the move and the press lets the
    // pointer settle.
    run("xdotool mousemove --window " + m_window + " " + std::to_string(x) + " " + std::to_string(y) +
        " sleep 0.15 click 1");
}

void UpdaterWindow::parkPointer() const
{
    run("xdotool mousemove 1020 760");
    // The pause gives the window time to drop any hover highlight before a screenshot follows.
    std::this_thread::sleep_for(200ms);
}

std::string UpdaterWindow::shoot(const std::string& path) const
{
    parkPointer();
    // xwd dumps the window by id, and convert writes the dump in the format that the path's
    // extension names.
    run("xwd -silent -id " + m_window + " | convert xwd:- " + path);
    return path;
}

std::string UpdaterWindow::read(const std::string& shot, const tBox& box, int pageMode) const
{
    const std::string crop = shot + ".crop.png";
    std::ostringstream geometry;
    geometry << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
    // Upscaling four times and turning the crop grey gives tesseract larger glyphs. The crop file
    // sits beside the shot and is removed once it has been read.
    run("convert " + shot + " -crop " + geometry.str() + " +repage -resize 400% -colorspace Gray " + crop);
    const std::string text = run("tesseract " + crop + " - --psm " + std::to_string(pageMode) + " 2>/dev/null");
    std::filesystem::remove(crop);
    return text;
}

tRgb UpdaterWindow::pixel(const std::string& shot, int x, int y) const
{
    // Each channel's fx value in 0..1 is scaled to 0..255 and rounded: r = 0.5 gives int(127.5 +
    // .5) = 128.
    const std::string text = run("convert " + shot + " -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                                 " -depth 8 -format '%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info:");
    tRgb rgb;
    std::istringstream(text) >> rgb.r >> rgb.g >> rgb.b;
    return rgb;
}

int UpdaterWindow::width(const std::string& shot) const
{
    const std::string text = run("identify -format %w " + shot);
    // Empty output from identify gives 0 instead of reaching stoi.
    return text.empty() ? 0 : std::stoi(text);
}

int UpdaterWindow::height(const std::string& shot) const
{
    const std::string text = run("identify -format %h " + shot);
    return text.empty() ? 0 : std::stoi(text);
}

unsigned long UpdaterWindow::waitForMessageBox() const
{
    // Without a window id, 0 comes back at once. Otherwise the id text is parsed as a number, and
    // the wait is limited to 10 seconds.
    return m_window.empty() ? 0 : UIA::Test::waitForTransientOf(m_display, std::stoul(m_window), 10s);
}

bool UpdaterWindow::clickBoxButton(unsigned long box, const std::string& label) const
{
    const std::string id = std::to_string(box);
    const std::string shot = std::filesystem::temp_directory_path() / ("updater-box-" + id + ".png");
    // Light text on grey buttons: inverted and made black and white.
    run("xwd -silent -id " + id + " | convert xwd:- -resize 400% -colorspace Gray -negate -threshold 50% " + shot);
    // Word boxes: level page block par line word left top width height conf text.
    const std::string words = run("tesseract " + shot + " - --psm 11 tsv 2>/dev/null");
    std::filesystem::remove(shot);
    std::istringstream lines(words);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> field;
        for (std::string f; std::getline(fields, f, '\t');)
            field.push_back(f);
        // Each tsv row carries one OCR word. Rows without a twelfth text field, and rows whose
        // simplified word differs from the simplified label, are skipped.
        if (field.size() < 12 || simplified(field[11]) != simplified(label))
            continue;
        // The word box's centre in the 400% image is divided by 4 to get window pixels: left 200
        // and width 80 give (200 + 40) / 4 = 60.
        const int x = (std::stoi(field[6]) + std::stoi(field[8]) / 2) / 4;
        const int y = (std::stoi(field[7]) + std::stoi(field[9]) / 2) / 4;
        run("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) +
            " sleep 0.15 click 1");
        // Only the first matching word is clicked.
        return true;
    }
    return false;
}

bool UpdaterWindow::windowGone(std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // grep -c prints 1 while xwininfo reports the window viewable. Any other output, including
        // that of a failed xwininfo, counts as gone.
        if (run("xwininfo -id " + m_window + " 2>/dev/null | grep -c IsViewable") != "1")
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

bool UpdaterWindow::waitForState(const std::string& state, std::chrono::milliseconds limit)
{
    return m_process->waitForLine("state " + state, limit);
}

std::string UpdaterWindow::lastLines()
{
    const auto lines = m_process->lines();
    std::string text;
    // Keeps at most the last 15 lines: with 20 lines the loop starts at index 5.
    for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

std::string simplified(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Letters, digits and '-' are kept in lower case, and each run of other characters becomes
        // one space, never a leading one: "Re-Try!!" gives "re-try".
        if (std::isalnum(u) || c == '-')
            out.push_back(static_cast<char>(std::tolower(u)));
        else if (!out.empty() && out.back() != ' ')
            out.push_back(' ');
    }
    // Removes the trailing space that closing punctuation leaves.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string screenshotPath(const std::string& name)
{
    // The directory is created on every call, so the first screenshot can be written.
    std::filesystem::create_directories(SCREENSHOT_DIR);
    return std::string(SCREENSHOT_DIR) + "/" + name + ".png";
}

} // namespace VQ::MQ4DUO::Testing
