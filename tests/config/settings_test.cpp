// The settings record: defaults, the list and address rules, directory settings and the one
// declaration table the file reads and writes through.
#include "config/settings.h"
#include "config/settings_file.h"
#include "config/settings_table.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace {

// The constructor alone has to give a usable record: the lists already hold their one default
// entry, the counts match, and ActiveColors is filled without a load.
TEST(SettingsRecord, FreshRecordHasTheListDefaults) {
    TSettings s;
    EXPECT_EQ(s.Servers, std::vector<std::string>{"localhost:6667"});
    EXPECT_EQ(s.ServerCount, 1);
    EXPECT_EQ(s.Channels, std::vector<std::string>{"#general"});
    EXPECT_EQ(s.ChannelCount, 1);
    ASSERT_EQ(s.ColorSchemes.size(), 1u);
    EXPECT_EQ(s.ColorSchemes[0][0], "01");
    EXPECT_EQ(s.ColorSchemes[0][18], "04");
    EXPECT_EQ(s.ColorSchemes[0][19], "Quorvel");
    EXPECT_EQ(s.ActiveColors, s.ColorSchemes[0]);
    EXPECT_EQ(s.SoundEventNames[15], "Ping? Pong!");
    // Tests only the beginning of the message, so the text after the version may change freely.
    EXPECT_EQ(s.QuitMessage.rfind("Quorvel v3.97 ", 0), 0u);
    // A few defaults through the table.
    EXPECT_EQ(s.Nickname, "Quorvel");
    EXPECT_EQ(s.RealName, "Wobble Crank");
    EXPECT_EQ(s.ReconnectTime, 21);
    EXPECT_EQ(s.ProgressColor, 0x800000);
    EXPECT_EQ(s.LogPath, "Logs\\");
    EXPECT_EQ(s.PluginPath, "Plugins\\");
    EXPECT_EQ(s.FStyle, "[....]"); // regular: ^B stays visible
    EXPECT_EQ(s.FName, "DejaVu Sans Mono");
    EXPECT_EQ(s.ColorScheme, 2);
    EXPECT_TRUE(s.PopupTrayOnly);
    EXPECT_TRUE(s.PopupAll);
    EXPECT_TRUE(s.Input && s.AutoScroll && s.Wordwrap && s.Tabbed && s.OneInstance && s.TrayBlinking);
    EXPECT_EQ(s.ForeColor, -1);
    EXPECT_EQ(s.Language, "unknown");
    EXPECT_TRUE(s.FCharset == 1 || s.FCharset == 204);
}

TEST(SettingsRecord, SplitSettingList) {
    using L = std::vector<std::string>;
    // An empty text gives no items at all, whereas a single comma gives two empty ones. Blanks
    // around an item are removed and empty items are kept, so the number of items is the number of
    // commas plus one.
    EXPECT_EQ(SplitSettingList(""), L{});
    EXPECT_EQ(SplitSettingList("a, b"), (L{"a", "b"}));
    EXPECT_EQ(SplitSettingList("a,"), (L{"a", ""}));
    EXPECT_EQ(SplitSettingList(","), (L{"", ""}));
    EXPECT_EQ(SplitSettingList("  one  "), (L{"one"}));
    EXPECT_EQ(SplitSettingList("x ,, y"), (L{"x", "", "y"}));
}

// LastPlugins is built from LastBots by RebuildDerivedLists, and assigning the text alone does not
// update it. " a " keeps its blanks here, so SplitSettingList, which would give "a", cannot take
// the place of this split.
TEST(SettingsRecord, LastPluginsTrimOnlyTheLastItem) {
    TSettings s;
    s.LastBots = " a , b ";
    s.RebuildDerivedLists();
    EXPECT_EQ(s.LastPlugins, (std::vector<std::string>{" a ", "b"}));
}

TEST(SettingsRecord, NormalizeServerAddress) {
    struct Case {
        const char* in;
        const char* out;
    };
    // An empty result means that the address was refused. A missing port becomes 6667, while a
    // port that is given must be a nonzero number. A sign is allowed and kept in the text, and the
    // size is not checked: 99999 and -5 both pass.
    for (const auto& c : std::vector<Case>{
             {"", ""},
             {"irc.example.net", "irc.example.net:6667"},
             {"  irc.example.net:7000  ", "irc.example.net:7000"},
             {"host:+6697", "host:+6697"},
             {"host:-5", "host:-5"},
             {"host:99999", "host:99999"},
             {"host:0", ""},
             {"host:abc", ""},
             {"host:", ""},
             {"host:1:2", ""},
         })
        EXPECT_EQ(NormalizeServerAddress(c.in), c.out) << "'" << c.in << "'";
}

// Applies the log directory rule. The call also creates the directory on disk, so the home
// variable has to be set first.
std::string LogDir(const std::string& v) {
    return NormalizeDirectorySetting(v, false);
}

class DirectorySettingTest : public testing::Test {
protected:
    QTemporaryDir home;
    void SetUp() override { qputenv("QUORVEL_HOME", home.path().toUtf8()); }
    bool isDir(const QString& rel) const { return QFileInfo(home.filePath(rel)).isDir(); }
};

TEST_F(DirectorySettingTest, LogAndPluginPathRules) {
    EXPECT_EQ(LogDir("Logs\\"), "Logs\\");
    EXPECT_TRUE(isDir("Logs"));
    // The outer blank goes, the inner one becomes "_", and the closing slash turns into the single
    // backslash that ends every value that is not empty.
    EXPECT_EQ(LogDir(" my logs/"), "my_logs\\");
    EXPECT_TRUE(isDir("my_logs"));
    EXPECT_EQ(LogDir("\\\\\\"), "");
    EXPECT_EQ(LogDir("   "), "");
    // The plugin rule drops a trailing dot, while the log rule keeps it, as "Logs." shows further
    // down.
    EXPECT_EQ(NormalizePluginPath("Plugins."), "Plugins\\");
    EXPECT_EQ(NormalizePluginPath(" Plugins/./ "), "Plugins\\");
    EXPECT_EQ(LogDir("Logs."), "Logs.\\");
    EXPECT_EQ(LogDir("a*b?c:d\"e<f>"), "a_b_c_d_e_f_\\");
    EXPECT_EQ(LogDir("!#$%&()-.x"), "!#$%&()-.x\\");
    // Codes 65..252 stay (letters, "\", "|", Cyrillic); 253..255 and the rest below 65 become "_".
    EXPECT_EQ(LogDir("\xC0|\xFC\xFD\xFF"), "\xC0|\xFC__\\");
    // One level is created; a deeper missing level cannot be, and the value empties.
    EXPECT_EQ(LogDir("Logs\\day"), "Logs\\day\\");
    // This works only because the first call in this test created Logs; "x\\y" fails since x does
    // not exist.
    EXPECT_TRUE(isDir("Logs/day"));
    EXPECT_EQ(LogDir("x\\y"), "");
}

TEST_F(DirectorySettingTest, DirectoriesStayBelowTheHomeDirectory) {
    // Dots alone become underscores, so the value cannot climb out of the home directory. The next
    // value builds on the "__" directory created here.
    EXPECT_EQ(LogDir(".."), "__\\");
    EXPECT_TRUE(isDir("__"));
    EXPECT_EQ(LogDir("..\\escape"), "__\\escape\\");
    EXPECT_TRUE(isDir("__/escape"));
    // A leading backslash is dropped, while a leading slash becomes "_", so both absolute forms
    // end up below the home directory.
    EXPECT_EQ(LogDir("\\tmp"), "tmp\\");
    EXPECT_TRUE(isDir("tmp"));
    EXPECT_EQ(LogDir("/etc"), "_etc\\");
    QDir parent(home.path());
    parent.cdUp();
    EXPECT_FALSE(QFileInfo(parent.filePath("escape")).exists());
}

// Both orders name only declared keys or their own list steps, each at most once; a key they do not
// name is read and written after them (the round-trip tests cover every declared key).
TEST(SettingsTable, LoadAndSaveOrdersCoverEveryKey) {
    // Multisets keep repeated names, so a key listed twice in an order is counted as 2 and fails
    // the checks below. Entries starting with '@' are list steps and not keys, and are left out.
    std::multiset<std::string> loaded, saved;
    for (const auto& k : SettingsLoadOrder())
        if (k[0] != '@') {
            EXPECT_NE(FindSettingDecl(k), nullptr) << k;
            loaded.insert(k);
        }
    for (const auto& k : SettingsSaveOrder())
        if (k[0] != '@') {
            EXPECT_NE(FindSettingDecl(k), nullptr) << k;
            saved.insert(k);
        }
    std::set<std::string> keys;
    for (const auto& d : SettingDecls()) {
        EXPECT_TRUE(keys.insert(d.key).second) << "declared twice: " << d.key;
        EXPECT_LE(loaded.count(d.key), 1u) << d.key;
        // These six keys must not appear in the save order even though they are written to the
        // file. Nickname and Language, for example, depend on the save context.
        bool writtenHere = std::string(d.key) == "Nickname" || std::string(d.key) == "Language" ||
                           std::string(d.key) == "ServerCount" || std::string(d.key) == "ActiveServer" ||
                           std::string(d.key) == "ChannelCount" || std::string(d.key) == "ActiveChannel";
        if (d.Has(TSettingFlag::NeverWritten) || writtenHere)
            EXPECT_EQ(saved.count(d.key), 0u) << d.key;
        else
            EXPECT_LE(saved.count(d.key), 1u) << d.key;
    }
}

} // namespace
