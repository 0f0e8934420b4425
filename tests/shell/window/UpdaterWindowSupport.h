#pragma once
// The updater's window in an Xvfb of the test's own, looked at as a person
// does: where its buttons are, what its texts say (OCR of upscaled crops),
// what colour a pixel has; the pointer parked before each screenshot.
#include "window/RealWindowSupport.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace VQ::MQ4DUO::Testing {

struct tBox {
    int x, y, width, height;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

// Places in the 627 x 335 client area, worked out from the stylesheet: the
// body panel at (9, 56) with inner margins 19 (left, top), the firmware panel
// 92 high, then 18 spacing, the information panel 570 x 71 at (28, 185),
// 18 spacing and 6 outer margin, the button panel 571 x 33 at (28, 280)
// filled from the right with 105 x 33 buttons 7 apart.
inline constexpr tBox kActionPlace{494, 280, 105, 33};
inline constexpr tBox kQuitPlace{382, 280, 105, 33};
inline constexpr tBox kInfoPanel{28, 185, 570, 71};
inline constexpr tBox kWheel{40, 206, 22, 22};
inline constexpr tBox kAboutButton{579, 18, 29, 21};
// The revision bar at (38, 85): rows 18 high, 9 apart; values 100 wide, the
// serial number 200.
inline constexpr tBox kNewestValue{38, 85, 100, 18};
inline constexpr tBox kInstalledValue{38, 112, 100, 18};
inline constexpr tBox kSerialValue{38, 139, 200, 18};

struct tRgb {
    int r = -1, g = -1, b = -1;
    bool operator==(const tRgb&) const = default;
};

class UpdaterWindow {
public:
    // Waits for the program's window unless told not to.
    UpdaterWindow(const UIA::Test::XvfbServer& xvfb, const std::string& program, std::vector<std::string> arguments,
                  const std::string& title, bool waitForWindow = true);

    UIA::Test::ProbeProcess& process() { return *m_process; }
    // Empty when no window with the title showed up in time.
    const std::string& window() const { return m_window; }
    std::string run(const std::string& command) const { return UIA::Test::runOnDisplay(m_display, command); }
    // Windows of this title now visible, of any process.
    int countWindows() const;
    // This process's visible window of the title; empty when none.
    std::string findOwnWindow(bool wait) const;
    // True when the box of the shot is one colour: no button, no text.
    bool showsNothingAt(const std::string& shot, const tBox& box) const;

    void click(int x, int y) const;
    void click(const tBox& box) const { click(box.centreX(), box.centreY()); }
    // Moves the pointer off the window, so that no hover state is in the shot.
    void parkPointer() const;
    // The client area as a PNG file; parks the pointer first.
    std::string shoot(const std::string& path) const;
    // The text in the box of a screenshot, upscaled four times; page mode
    // 6 a block of text, 7 one line.
    std::string read(const std::string& shot, const tBox& box, int pageMode = 6) const;
    tRgb pixel(const std::string& shot, int x, int y) const;
    int width(const std::string& shot) const;
    int height(const std::string& shot) const;

    // The message box the window owns; 0 when none shows up in time.
    unsigned long waitForMessageBox() const;
    // Clicks the button of the box whose label OCR reads as the text.
    bool clickBoxButton(unsigned long box, const std::string& label) const;
    bool windowGone(std::chrono::milliseconds limit) const;
    bool waitForState(const std::string& state, std::chrono::milliseconds limit = std::chrono::seconds(30));
    std::string lastLines();

private:
    std::string m_display;
    std::string m_title;
    std::unique_ptr<UIA::Test::ProbeProcess> m_process;
    std::string m_window;
};

// Lower case, letters, digits, '-' and spaces only: OCR's slips in
// punctuation and case do not matter to the checks.
std::string simplified(const std::string& text);
// Where screenshots are kept (screenshots/ in the build tree).
std::string screenshotPath(const std::string& name);

} // namespace VQ::MQ4DUO::Testing
