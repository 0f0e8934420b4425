// A desktop shows the running updater under its launcher's icon only when
// the window's WM_CLASS is the desktop entry's StartupWMClass.
#include "window/UpdaterWindowSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

namespace VQ::MQ4DUO {
namespace {

std::string startupWindowClass()
{
    std::ifstream entry(MQ4DUO_DESKTOP_ENTRY);
    for (std::string line; std::getline(entry, line);)
        if (line.rfind("StartupWMClass=", 0) == 0)
            return line.substr(line.find('=') + 1);
    return {};
}

TEST(WindowClassTest, TheProductsWindowClassIsTheDesktopEntrysStartupWindowClass)
{
    const std::string expected = startupWindowClass();
    ASSERT_FALSE(expected.empty()) << "no StartupWMClass in " << MQ4DUO_DESKTOP_ENTRY;

    UIA::Test::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.running()) << "Xvfb did not start";
    // No controller is needed: the window asks for one.
    Testing::UpdaterWindow updater(xvfb, MQ4DUO_UPDATER_PROGRAM, {}, "MQ4DUO Updater");
    ASSERT_FALSE(updater.window().empty()) << updater.lastLines();

    // WM_CLASS(STRING) = "instance", "class"
    const std::string property = updater.run("xprop -id " + updater.window() + " WM_CLASS");
    std::smatch names;
    ASSERT_TRUE(std::regex_search(property, names, std::regex(R"re("([^"]*)", "([^"]*)")re"))) << property;
    EXPECT_EQ(names[1].str(), expected) << property;
    EXPECT_EQ(names[2].str(), expected) << property;

    ASSERT_TRUE(UIA::Test::sendCloseRequest(xvfb.display(), std::stoul(updater.window())));
    EXPECT_EQ(updater.process().waitForExit(std::chrono::seconds(10)), 0) << updater.lastLines();
}

} // namespace
} // namespace VQ::MQ4DUO
