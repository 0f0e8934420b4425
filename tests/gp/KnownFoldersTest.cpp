/*
 * Checks how known folders are found from HOME, from the user-dirs file under XDG_CONFIG_HOME and
 * from the account entry. It also checks how path aliases are built and expanded. Each test gets a
 * fresh directory named after the process id, with HOME and XDG_CONFIG_HOME pointed into it
 * through a ScopedEnvironment.
 */
#include "VQ/GP/KnownFolders.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <pwd.h>
#include <unistd.h>

#include <fstream>

namespace VQ::GP {
namespace {

using testing_support::ScopedEnvironment;
namespace fs = std::filesystem;

class KnownFoldersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps separate test processes apart; leftovers from an earlier run are
        // removed first.
        root = fs::path(testing::TempDir()) / ("known-folders-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "home" / "config");
        env.set("HOME", (root / "home").string());
        env.set("XDG_CONFIG_HOME", (root / "home" / "config").string());
    }
    void TearDown() override { fs::remove_all(root); }

    void writeUserDirs(const std::string& text)
    {
        // Writes user-dirs.dirs under the directory that XDG_CONFIG_HOME points to.
        std::ofstream(root / "home" / "config" / "user-dirs.dirs") << text;
    }

    fs::path home() const { return root / "home"; }

    fs::path root;
    ScopedEnvironment env;
};

TEST_F(KnownFoldersTest, UserDirsEntriesOrTheUsualFolderBelowHome)
{
    // Leading spaces and escaped quotes are accepted. A relative path, a key with an extra suffix
    // and an unclosed quote are ignored, so those folders fall back to the usual folder below
    // home.
    writeUserDirs("# written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                  "  XDG_MUSIC_DIR=\"/srv/music \\\"live\\\"\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/\"\n"
                  "XDG_VIDEOS_DIR=\"relative/not/allowed\"\n"
                  "XDG_DOCUMENTS_DIR_OLD=\"$HOME/old\"\n"
                  "XDG_DOWNLOAD_DIR=\"$HOME/unclosed\n");
    EXPECT_EQ(knownFolderPath(eKnownFolder::Profile), home());
    EXPECT_EQ(knownFolderPath(eKnownFolder::Desktop), home() / "Schreibtisch");
    EXPECT_EQ(knownFolderPath(eKnownFolder::Music), fs::path("/srv/music \"live\""));
    // "$HOME/" gives home itself, without the trailing slash.
    EXPECT_EQ(knownFolderPath(eKnownFolder::Pictures), home());
    EXPECT_EQ(knownFolderPath(eKnownFolder::Videos), home() / "Videos");
    EXPECT_EQ(knownFolderPath(eKnownFolder::Documents), home() / "Documents");
    EXPECT_EQ(knownFolderPath(eKnownFolder::Downloads), home() / "Downloads");
    // With no entry, the usual folder below home is used.
    EXPECT_EQ(knownFolderPath(eKnownFolder::PublicShare), home() / "Public");
}

TEST_F(KnownFoldersTest, WithoutHomeTheAccountEntryServesAndProfileFails)
{
    // With HOME unset, the account entry gives the home folder, but Profile alone throws.
    env.set("HOME", std::nullopt);
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(homeFolder(), fs::path(account->pw_dir));
    EXPECT_EQ(knownFolderPath(eKnownFolder::Templates), fs::path(account->pw_dir) / "Templates");
    try {
        knownFolderPath(eKnownFolder::Profile);
        ADD_FAILURE() << "no error";
    } catch (const fs::filesystem_error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("Could not retrieve known folder path"));
    }
    env.set("HOME", "relative/home");
    // A relative HOME is rejected for Profile as well.
    EXPECT_THROW(knownFolderPath(eKnownFolder::Profile), fs::filesystem_error);
}

TEST_F(KnownFoldersTest, AliasesFromLastComponentExpandAtTheStartOnly)
{
    writeUserDirs("XDG_MUSIC_DIR=\"$HOME/Musik/\"\nXDG_PICTURES_DIR=\"$HOME\"\n");
    const auto aliases = pathAliases();
    // An alias is the path's last component in brackets; "$HOME/Musik/" gives [Musik] despite the
    // trailing slash.
    ASSERT_EQ(aliases.size(), 3u); // pictures is home itself: same alias, first wins
    EXPECT_EQ(aliases[0], (PathAlias{"[home]", home()}));
    EXPECT_EQ(aliases[1], (PathAlias{"[Documents]", home() / "Documents"}));
    EXPECT_EQ(aliases[2], (PathAlias{"[Musik]", home() / "Musik"}));

    EXPECT_EQ(expandPathAlias("[Musik]/set.wav"), (home() / "Musik").string() + "/set.wav");
    EXPECT_EQ(expandPathAlias("[home]"), home().string());
    // An alias expands only at the start of a path, and an alias that is not in the list stays as
    // written.
    EXPECT_EQ(expandPathAlias("/tmp/[Musik]"), "/tmp/[Musik]");
    EXPECT_EQ(expandPathAlias("[Videos]/x"), "[Videos]/x");
}

} // namespace
} // namespace VQ::GP
