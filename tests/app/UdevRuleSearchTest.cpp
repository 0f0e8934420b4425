// Whether a rule for vendor 1d2b is installed decides what a user who may
// not open the device is told: replug, or install the rule first.
#include "VQ/MQ4DUO/UdevRuleSearch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VQ::MQ4DUO::Testing {
namespace {

namespace fs = std::filesystem;

// One case: a file written into the lib folder, its text, and whether the search should report it;
// name becomes the test's suffix.
struct tRuleCase {
    const char* name;
    const char* fileName;
    const char* text;
    bool found;
};

// Each test gets etc and lib folders under a temp root named by process id, so concurrent test
// processes do not share files; TearDown deletes the whole tree.
class UdevRuleSearch : public ::testing::TestWithParam<tRuleCase> {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("udev-rules-" + std::to_string(getpid()));
        fs::create_directories(m_root / "etc");
        fs::create_directories(m_root / "lib");
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

TEST_P(UdevRuleSearch, FindsOnlyAnActiveRuleForTheVendor)
{
    const tRuleCase& c = GetParam();
    // Every case also puts a rule for vendor 0483 in etc, which is searched before lib, so a
    // search that took the first rules file or ignored the vendor would return the wrong path.
    std::ofstream(m_root / "etc" / "60-other.rules") << "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"0483\", TAG+=\"uaccess\"\n";
    std::ofstream(m_root / "lib" / c.fileName) << c.text;
    // A folder that does not exist is passed over.
    const std::vector<std::string> folders{(m_root / "missing").string(), (m_root / "etc").string(),
                                           (m_root / "lib").string()};

    const auto rule = findUdevRuleForVendor(folders, "1d2b");

    EXPECT_EQ(rule.has_value(), c.found);
    if (rule) {
        // A hit is reported as the full path of the matching file, not just its name.
        EXPECT_EQ(*rule, (m_root / "lib" / c.fileName).string());
    }
}

// ATTRS, SUBSYSTEMS and an upper-case vendor still match; an indented comment, a suffix after
// .rules, and vendor 1d2c do not.
INSTANTIATE_TEST_SUITE_P(
    Files, UdevRuleSearch,
    ::testing::Values(
        tRuleCase{"ours", "70-mq4duo-updater.rules",
                  "# comment\nSUBSYSTEM==\"usb\", ATTR{idVendor}==\"1d2b\", ATTR{idProduct}==\"2400\", TAG+=\"uaccess\"\n",
                  true},
        tRuleCase{"upperCaseAndAttrs", "50-local.rules", "SUBSYSTEMS==\"usb\", ATTRS{idVendor}==\"1D2B\", MODE=\"0666\"\n",
                  true},
        tRuleCase{"commentedOut", "70-mq4duo-updater.rules", "  # SUBSYSTEM==\"usb\", ATTR{idVendor}==\"1d2b\"\n", false},
        tRuleCase{"notARulesFile", "70-mq4duo-updater.rules.disabled", "ATTR{idVendor}==\"1d2b\"\n", false},
        tRuleCase{"otherVendorOnly", "70-other.rules", "ATTR{idVendor}==\"1d2c\"\n", false}),
    [](const ::testing::TestParamInfo<tRuleCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VQ::MQ4DUO::Testing
