// Where settings and data files go: $QUORVEL_HOME, a portable copy, or the XDG directories.
#include "config/home_dir.h"
#include "config/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One row of the rule table: the inputs and the two directories expected from them. The name
// becomes part of the test's name, so it must be unique and hold only letters and digits.
struct TRuleCase {
    const char* name;
    THomeInputs in;
    const char* settings;
    const char* data;
};

// The inputs are, in order, $QUORVEL_HOME, the program's directory, whether an ini file lies
// there, the XDG config and data directories, and the user's home. The rows show the precedence:
// $QUORVEL_HOME first, then a program directory with an ini file, then XDG. Each XDG value falls
// back to its default below the home by itself when it is empty or relative.
const TRuleCase kCases[] = {
    {"QuorvelHomeWinsOverEverything",
     {"/q/home", "/opt/quorvel", true, "/cfg", "/dat", "/home/u"},
     "/q/home",
     "/q/home"},
    {"QuorvelHomeIsCleaned", {"/q//home/", "", false, "", "", "/home/u"}, "/q/home", "/q/home"},
    {"PortableCopyKeepsEverythingBesideTheProgram",
     {"", "/opt/quorvel", true, "/cfg", "/dat", "/home/u"},
     "/opt/quorvel",
     "/opt/quorvel"},
    {"WritableBuildDirectoryWithoutIniIsNotTheHome",
     {"", "/src/build", false, "", "", "/home/u"},
     "/home/u/.config/quorvel",
     "/home/u/.local/share/quorvel"},
    {"XdgVariablesAreUsed",
     {"", "/src/build", false, "/x/config", "/x/data", "/home/u"},
     "/x/config/quorvel",
     "/x/data/quorvel"},
    {"RelativeXdgValuesAreIgnored",
     {"", "/src/build", false, "rel/config", "rel/data", "/home/u"},
     "/home/u/.config/quorvel",
     "/home/u/.local/share/quorvel"},
    {"OnlyOneXdgVariableSet",
     {"", "", false, "", "/x/data/", "/home/u"},
     "/home/u/.config/quorvel",
     "/x/data/quorvel"},
};

class HomeRule : public testing::TestWithParam<TRuleCase> {};

} // namespace

TEST_P(HomeRule, ChoosesTheDirectories) {
    const TRuleCase& c = GetParam();
    THomeDirectories d = ResolveHomeDirectories(c.in);
    EXPECT_EQ(d.settings.toStdString(), c.settings);
    EXPECT_EQ(d.data.toStdString(), c.data);
}

INSTANTIATE_TEST_SUITE_P(Cases, HomeRule, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TRuleCase>& i) {
                             return std::string(i.param.name);
                         });

// The process's own environment: without $QUORVEL_HOME the settings and the data part ways, and
// relative paths of stored settings land below the data directory.
TEST(HomeDirectories, FollowTheEnvironment) {
    QTemporaryDir root;
    // The old values are kept because the variables belong to the whole process and other tests
    // read them too.
    const QByteArray savedHome = qgetenv("QUORVEL_HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qunsetenv("QUORVEL_HOME");
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    // An ini file beside the test program would make it a portable copy, which takes precedence
    // over the XDG variables set above.
    if (CurrentHomeInputs().exeHasIni)
        GTEST_SKIP() << "the test program's directory holds a quorvel.ini";

    EXPECT_EQ(SettingsDirectory(), root.path() + "/config/quorvel");
    EXPECT_EQ(DataDirectory(), root.path() + "/data/quorvel");
    EXPECT_EQ(HomeDirectory(), DataDirectory());
    // The temporary root starts out empty, so asking for the directories has created them.
    EXPECT_TRUE(QDir(root.path() + "/config/quorvel").exists());
    EXPECT_TRUE(QDir(root.path() + "/data/quorvel").exists());
    // A relative path is put below the data directory and its backslash becomes a slash, with the
    // trailing one kept; an absolute path comes back unchanged.
    EXPECT_EQ(HomePath("Logs\\"), root.path() + "/data/quorvel/Logs/");
    EXPECT_EQ(HomePath("/abs/x"), "/abs/x");
    // The settings file and the profiles live in the settings directory.
    EXPECT_EQ(DefaultSettingsFilePath(), root.path() + "/config/quorvel/quorvel.ini");
    // An empty file is enough for the profile name "work" to lead to work.ini.
    QFile profile(root.path() + "/config/quorvel/work.ini");
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.close();
    EXPECT_EQ(ChooseSettingsFilePath({"work"}), root.path() + "/config/quorvel/work.ini");

    // The new value takes effect at once, so the directories are worked out again after a change
    // of the environment.
    qputenv("QUORVEL_HOME", (root.path() + "/q").toUtf8());
    EXPECT_EQ(SettingsDirectory(), root.path() + "/q");
    EXPECT_EQ(DataDirectory(), root.path() + "/q");

    // A null value means that the variable was not set before, so it is removed again instead of
    // being left behind as an empty string.
    auto restore = [](const char* name, const QByteArray& v) {
        if (v.isNull())
            qunsetenv(name);
        else
            qputenv(name, v);
    };
    restore("QUORVEL_HOME", savedHome);
    restore("XDG_CONFIG_HOME", savedConfig);
    restore("XDG_DATA_HOME", savedData);
}
