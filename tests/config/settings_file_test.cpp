// Loading and saving the whole record through the settings file, with passwords in an in-memory
// keyring (the real keyring has its own test).
#include "config/ini_file.h"
#include "config/passwords.h"
#include "config/settings_file.h"
#include "config/settings_store.h"
#include "config/settings_table.h"
#include "text/text_codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture object, and with it a new temporary home directory and an empty
// in-memory password store. A test usually puts raw text in the settings file, loads it into a
// record, changes some fields, saves, and then checks the file as raw bytes or key by key through
// TIniFile. load() and save() each build a new TPasswordVault over the same store, so a password
// that carries over from one call to the next came through the store or the file, not through a
// vault object.
class SettingsFileTest : public testing::Test {
protected:
    QTemporaryDir home;
    TMemoryPasswordStore store;

    // Must run before the first load: loading creates the log and plugin directories below this
    // home. The variable belongs to the whole process and is not restored, so each test that
    // depends on it sets it anew.
    void SetUp() override { qputenv("QUORVEL_HOME", home.path().toUtf8()); }
    QString path() const { return home.filePath("quorvel.ini"); }
    // Replaces the whole file, so nothing from an earlier put or save remains. The file is opened
    // without text translation, which keeps line ends and Windows-1251 bytes exactly as given. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    void put(const std::string& text) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    // A file that cannot be opened reads as an empty string, so an empty result does not tell a
    // missing file from an empty one.
    std::string contents() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    // Starts from a newly built record, so a key the file lacks shows its default and not a value
    // left from an earlier load.
    TSettings load() {
        TSettings s;
        TPasswordVault vault(store, path());
        LoadSettings(s, path(), vault);
        return s;
    }
    bool save(const TSettings& s, const TSaveContext& ctx = {}) {
        TPasswordVault vault(store, path());
        return SaveSettings(s, path(), vault, ctx);
    }
};

TEST_F(SettingsFileTest, NoFileGivesDefaultsAndSaveWritesEveryKey) {
    TSettings s = load();
    TSettings fresh;
    EXPECT_EQ(s.Servers, fresh.Servers);
    EXPECT_EQ(s.ServerCount, 1);
    EXPECT_EQ(s.Channels, fresh.Channels);
    EXPECT_EQ(s.ChannelCount, 1);
    EXPECT_EQ(s.QuitMessage, fresh.QuitMessage);
    EXPECT_EQ(s.ColorSchemes, fresh.ColorSchemes);
    EXPECT_EQ(s.LogPath, "Logs\\");
    EXPECT_EQ(s.PluginPath, "Plugins\\");
    // Nothing has been saved yet, so the load itself has to create both directories. The stored
    // value ends in a backslash, while the directory on disk has the plain name.
    EXPECT_TRUE(QDir(home.filePath("Logs")).exists());
    EXPECT_TRUE(QDir(home.filePath("Plugins")).exists());

    ASSERT_TRUE(save(s));
    TIniFile ini(path());
    // Comparing for equality checks both directions: a key that may be written has to be there,
    // and a NeverWritten key has to be absent.
    for (const auto& d : SettingDecls())
        EXPECT_EQ(ini.HasKey(d.section, d.key), !d.Has(TSettingFlag::NeverWritten)) << d.key;
    // A scheme has 20 slots. Slots 0 to 18 are stored as ColorIndex1 to ColorIndex19, one higher
    // than the slot number, and slot 19 is stored as Name.
    for (int n = 1; n <= 19; ++n)
        EXPECT_TRUE(ini.HasKey("Colors1", "ColorIndex" + std::to_string(n)));
    EXPECT_EQ(ini.ReadString("Colors1", "Name", ""), "Quorvel");
    EXPECT_TRUE(ini.HasKey("Sounds", "Event20"));
    EXPECT_EQ(ini.ReadString("IRC-Servers", "Server1", ""), "localhost:6667");
    EXPECT_EQ(ini.ReadString("IRC-Channels", "Channel1", ""), "#general");
    EXPECT_TRUE(ini.HasKey("IRC-Channels", "HotChannels"));
    EXPECT_TRUE(ini.HasKey("Autoexec", "Data"));
    EXPECT_EQ(ini.ReadString("Main", "FStyle", ""), "[....]");
    // The fallback "x" would come back for a missing key, so the empty result shows that the key
    // is present without a value.
    EXPECT_EQ(ini.ReadString("Main", "Pass", "x"), "");
}

// Every declared key with a value other than its default survives a save and a load.
TEST_F(SettingsFileTest, EveryDeclaredKeyRoundTrips) {
    TSettings s;
    int i = 0;
    // Walks the declaration table and changes each field through its member pointer, so a newly
    // declared bool, int or string key is covered without editing this loop. A key whose rules
    // reject the generated value needs a fitting one in the block below.
    for (const auto& d : SettingDecls()) {
        ++i;
        // Bools are flipped. An int with a range takes its lower bound, or one more if it already
        // holds that bound; one without a range takes 1000 + i, so the seventh declaration would
        // get 1007 and no two such fields agree. Strings contain their own key, which exposes
        // values stored under the wrong name.
        if (auto f = std::get_if<bool TSettings::*>(&d.field))
            s.*(*f) = !(s.*(*f));
        else if (auto f = std::get_if<int TSettings::*>(&d.field))
            s.*(*f) = d.range.active ? (s.*(*f) == d.range.lo ? d.range.lo + 1 : d.range.lo) : 1000 + i;
        else if (auto f = std::get_if<std::string TSettings::*>(&d.field))
            s.*(*f) = std::string("v") + d.key + " \xD0\x90\xD1\x8F \xC3\x9F\xF0\x9F\x98\x80"; // Ая ß 😀
    }
    // Values that have to be of a certain form to survive their rules.
    s.ServerCount = 2;
    // The generated counts and indexes would not fit the lists, so each count is set to its list's
    // length. The active indexes are zero-based and point at the last entry, which a fallback to
    // entry 0 would not match.
    s.Servers = {"a.example:1", "b.example:2"};
    s.ActiveServer = 1;
    s.ChannelCount = 3;
    s.Channels = {"#a", "#b key", "&c"};
    s.ActiveChannel = 2;
    // These are zero-based positions in Channels; one outside the list would be dropped at load.
    s.HotChannels = {0, 2};
    s.ColorSchemeCount = 2;
    s.ColorSchemeActive = 1;
    s.ColorSchemes = {DefaultColorScheme(), DefaultColorScheme()};
    // Scheme 1 differs from scheme 0 in two slots, so a load that picked the wrong scheme as
    // active would show in ActiveColors.
    s.ColorSchemes[1][1] = "05";
    s.ColorSchemes[1][19] = "Second";
    s.LogPath = "MyLogs\\";
    s.PluginPath = "MyPlugins\\";
    s.FCharset = 204;
    s.FStyle = "[.I.S]";
    s.Perform = {"/join #a", "/msg nickserv \xD0\x90 \xE4\xBD\xA0"};
    s.SoundFiles[0] = "ding.wav";
    s.SoundFiles[19] = "C:\\x.mp3";
    // The popup flags form two groups of four, and a load keeps at most one flag per group, so the
    // flipped values from the loop cannot stay. The flags chosen here, PopupAlways and
    // PopupInactive, differ from the defaults PopupTrayOnly and PopupAll.
    s.PopupNever = false, s.PopupAlways = true, s.PopupTrayOnly = false, s.PopupNoFocus = false;
    s.PopupAll = false, s.PopupActive = false, s.PopupInactive = true, s.PopupPrivateOnly = false;
    ASSERT_TRUE(save(s));
    // The never-written keys are not in the file, so they read back as defaults.
    TSettings back = load();
    TSettings fresh;
    for (const auto& d : SettingDecls()) {
        SCOPED_TRACE(d.key);
        const TSettings& want = d.Has(TSettingFlag::NeverWritten) ? fresh : s;
        if (auto f = std::get_if<bool TSettings::*>(&d.field)) {
            EXPECT_EQ(back.*(*f), want.*(*f));
        } else if (auto f = std::get_if<int TSettings::*>(&d.field)) {
            EXPECT_EQ(back.*(*f), want.*(*f));
        } else if (auto f = std::get_if<std::string TSettings::*>(&d.field)) {
            EXPECT_EQ(back.*(*f), want.*(*f));
        }
    }
    EXPECT_EQ(back.Servers, s.Servers);
    EXPECT_EQ(back.Channels, s.Channels);
    EXPECT_EQ(back.HotChannels, s.HotChannels);
    EXPECT_EQ(back.ColorSchemes, s.ColorSchemes);
    // ActiveColors has no key of its own; the load fills it from the scheme that ColorSchemeActive
    // selects, here index 1.
    EXPECT_EQ(back.ActiveColors, s.ColorSchemes[1]);
    EXPECT_EQ(back.Perform, s.Perform);
    EXPECT_EQ(back.SoundFiles, s.SoundFiles);
    // The expected lists are split here because s.Highlight and s.Ignore were assigned directly,
    // which leaves the lists derived from them in s out of date.
    EXPECT_EQ(back.HighlightWords, SplitSettingList(s.Highlight));
    EXPECT_EQ(back.IgnoreMasks, SplitSettingList(s.Ignore));
    // Passwords went to the keyring, not into the file.
    EXPECT_EQ(TIniFile(path()).ReadString("Main", "Pass", "x"), "");
    EXPECT_EQ(TIniFile(path()).ReadString("Main", "SocksPass", "x"), "");
    // The loop gave Pass a value starting with "vPass", so this search of the raw bytes would find
    // it under whatever key it had been written.
    EXPECT_EQ(contents().find("vPass"), std::string::npos);
}

// The same settings written by an older version in Windows-1251 and by this one in UTF-8 read
// alike; the save is UTF-8 and keeps the keys the client never writes, converted with the rest.
TEST_F(SettingsFileTest, Cp1251AndUtf8FilesReadAlikeAndSaveAsUtf8) {
    const std::string nick = "\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F";                           // Вася
    const std::string quit = "\xD0\x9F\xD0\xBE\xD0\xBA\xD0\xB0 \xE2\x80\x94 \xE2\x84\x96"; // Пока — №
    const std::string unknown = "\xD1\x87\xD1\x83\xD0\xB6\xD0\xBE\xD0\xB5";                // чужое
    const std::string utf8File = "[Main]\r\nNickname=" + nick + "\r\nQuitMessage=" + quit +
                                 "\r\nSomeoneElses=" + unknown + "\r\n[Other]\r\nKey=" + unknown + "\r\n";
    // In UTF-8 the byte C2 opens a two-byte sequence that E0 cannot continue, so this text is not
    // well-formed UTF-8. Nothing else in the file names its encoding.
    const std::string cp1251File =
        "[Main]\r\nNickname=\xC2\xE0\xF1\xFF\r\nQuitMessage=\xCF\xEE\xEA\xE0 \x97 \xB9"
        "\r\nSomeoneElses=\xF7\xF3\xE6\xEE\xE5\r\n[Other]\r\nKey=\xF7\xF3\xE6\xEE\xE5\r\n";
    // The third variant is the UTF-8 file behind a byte order mark, which must not hide the [Main]
    // header that follows it.
    for (const std::string& file : {utf8File, cp1251File, "\xEF\xBB\xBF" + utf8File}) {
        put(file);
        TSettings s = load();
        EXPECT_EQ(s.Nickname, nick);
        EXPECT_EQ(s.QuitMessage, quit);
        // Windows-1251 has neither of these characters, so the value survives only if the save
        // really changes the file to UTF-8.
        s.RealName = "J\xC3\xBCrgen \xF0\x9F\x98\x80"; // Jürgen 😀
        ASSERT_TRUE(save(s));
        const std::string saved = contents();
        EXPECT_TRUE(IsWellFormedUtf8(saved));
        EXPECT_NE(saved.find("Nickname=" + nick), std::string::npos);
        EXPECT_NE(saved.find("SomeoneElses=" + unknown), std::string::npos);
        // The input had CR LF line ends. The bare line feed expected after [Other] shows that a
        // save writes the whole file with LF, including sections the client does not know.
        EXPECT_NE(saved.find("[Other]\nKey=" + unknown), std::string::npos) << saved;
        EXPECT_EQ(load().RealName, "J\xC3\xBCrgen \xF0\x9F\x98\x80");
    }
}

TEST_F(SettingsFileTest, RangeRulesAtLoad) {
    struct Case {
        const char* line;
        int TSettings::*field;
        int expected;
    };
    // A value outside its range gives the default and is not moved to the nearest bound:
    // HintDelay=100 gives 7, not 99, and SoundVolume=-1 gives 100, not 0. Numbers may be decimal
    // or hexadecimal with 0x or 0X, while an empty value, a bare "0x" or trailing text as in 12px
    // gives the default. Opacity=-5 is kept as it stands.
    const std::vector<Case> cases = {
        {"HintDelay=0", &TSettings::HintDelay, 7},
        {"HintDelay=100", &TSettings::HintDelay, 7},
        {"HintDelay=99", &TSettings::HintDelay, 99},
        {"HintDelay=1", &TSettings::HintDelay, 1},
        {"DefaultPort=0", &TSettings::DefaultPort, 1717},
        {"DefaultPort=65536", &TSettings::DefaultPort, 1717},
        {"DefaultPort=65535", &TSettings::DefaultPort, 65535},
        {"PacketSize=5", &TSettings::PacketSize, 2},
        {"PacketSize=-1", &TSettings::PacketSize, 2},
        {"PacketSize=4", &TSettings::PacketSize, 4},
        {"SoundVolume=101", &TSettings::SoundVolume, 100},
        {"SoundVolume=-1", &TSettings::SoundVolume, 100},
        {"SoundVolume=0", &TSettings::SoundVolume, 0},
        {"ForeColor=16", &TSettings::ForeColor, -1},
        {"ForeColor=-2", &TSettings::ForeColor, -1},
        {"ForeColor=15", &TSettings::ForeColor, 15},
        {"BackColor=16", &TSettings::BackColor, -1},
        {"BackColor=0", &TSettings::BackColor, 0},
        {"Encoding=7", &TSettings::Encoding, 0},
        {"Encoding=6", &TSettings::Encoding, 6},
        {"Encoding=-1", &TSettings::Encoding, 0},
        {"Encoding=5", &TSettings::Encoding, 5},
        {"ReconnectTime=0", &TSettings::ReconnectTime, 21},
        {"ReconnectTime=1", &TSettings::ReconnectTime, 1},
        {"ColorSchemeCount=51", &TSettings::ColorSchemeCount, 1},
        {"ColorSchemeCount=0", &TSettings::ColorSchemeCount, 1},
        {"PingTime=0", &TSettings::PingTime, 0},
        {"PingTime=0x3C", &TSettings::PingTime, 60},
        {"UsersWidth=0x10", &TSettings::UsersWidth, 16},
        {"UsersWidth=0XfF", &TSettings::UsersWidth, 255},
        {"UsersWidth=abc", &TSettings::UsersWidth, 150},
        {"UsersWidth=", &TSettings::UsersWidth, 150},
        {"UsersWidth=0x", &TSettings::UsersWidth, 150},
        {"UsersWidth=12px", &TSettings::UsersWidth, 150},
        {"ProgressColor=0xFF0000", &TSettings::ProgressColor, 0xFF0000},
        {"FCharset=204", &TSettings::FCharset, 204},
        {"FCharset=460", &TSettings::FCharset, 204},
        {"Opacity=-5", &TSettings::Opacity, -5},
    };
    for (const auto& c : cases) {
        put(std::string("[Main]\n") + c.line + "\n");
        EXPECT_EQ(load().*c.field, c.expected) << c.line;
    }
    // The index is zero-based, so with two schemes 1 is the last valid value and 2 falls back to
    // 0.
    put("[Main]\nColorSchemeCount=2\nColorSchemeActive=2\n");
    EXPECT_EQ(load().ColorSchemeActive, 0);
    // Section names count from one and the index from zero, so ColorSchemeActive=1 selects
    // [Colors2]. ColorIndex2 fills slot 1 in the same way.
    put("[Main]\nColorSchemeCount=2\nColorSchemeActive=1\n[Colors2]\nColorIndex2=03\n");
    TSettings s = load();
    EXPECT_EQ(s.ColorSchemeActive, 1);
    ASSERT_EQ(s.ColorSchemes.size(), 2u);
    EXPECT_EQ(s.ActiveColors[1], "03");
    EXPECT_EQ(s.ActiveColors[0], "01"); // missing keys take the slot defaults
    EXPECT_EQ(s.ActiveColors[19], "Quorvel");
    // A flag is read as a number and not compared with 1: 5 is on and 0 is off. For GiveFocus,
    // text that is no number gives on.
    put("[Main]\nTimestamp=5\nAutoScroll=0\nGiveFocus=maybe\n");
    s = load();
    EXPECT_TRUE(s.Timestamp);
    EXPECT_FALSE(s.AutoScroll);
    EXPECT_TRUE(s.GiveFocus);
}

TEST_F(SettingsFileTest, ServerAndChannelLists) {
    // A count of 0 means that Server1 and Channel1 are not read at all. The list becomes its one
    // default entry, the count goes to 1, and ActiveServer=4 no longer fits and becomes 0.
    put("[IRC-Servers]\nServerCount=0\nActiveServer=4\nServer1=x:1\n[IRC-Channels]\nChannelCount=0\nChannel1="
        "#x\n");
    TSettings s = load();
    EXPECT_EQ(s.Servers, std::vector<std::string>{"localhost:6667"});
    EXPECT_EQ(s.ServerCount, 1);
    EXPECT_EQ(s.ActiveServer, 0);
    EXPECT_EQ(s.Channels, std::vector<std::string>{"#general"});
    EXPECT_EQ(s.ChannelCount, 1);

    // Server2 is empty and is skipped, and Server4 and Channel3 lie past their counts. In
    // HotChannels "x" and the empty item are no numbers, and 7 and -1 are no positions in a list
    // of two, so 1 and 0 remain in the order written.
    put("[IRC-Servers]\nServerCount=3\nActiveServer=1\nServer1=a:1\nServer2=\nServer3=c:3\nServer4=d:4\n"
        "[IRC-Channels]\nChannelCount=2\nChannel1=#a\nChannel2=#b k\nChannel3=#c\nHotChannels=1,x,0,,7,-1\n");
    s = load();
    EXPECT_EQ(s.Servers, (std::vector<std::string>{"a:1", "c:3"}));
    // The count stays as stored although only two entries were kept. Code that walks the list has
    // to use Servers.size(), since ServerCount can be larger.
    EXPECT_EQ(s.ServerCount, 3);
    EXPECT_EQ(s.ActiveServer, 1);
    EXPECT_EQ(s.Channels, (std::vector<std::string>{"#a", "#b k"}));
    EXPECT_EQ(s.HotChannels, (std::vector<int>{1, 0}));

    // An index past the list (hand-edited) falls back to the first entry.
    put("[IRC-Servers]\nServerCount=1\nActiveServer=3\nServer1=a:1\n");
    EXPECT_EQ(load().ActiveServer, 0);
    // Every entry empty: the list still has an entry to name the server window after.
    put("[IRC-Servers]\nServerCount=2\nServer1=\n");
    EXPECT_EQ(load().Servers, std::vector<std::string>{"localhost:6667"});
}

TEST_F(SettingsFileTest, ShrunkListKeepsItsOldKeysUnread) {
    put("[IRC-Servers]\nServerCount=3\nServer1=a:1\nServer2=b:2\nServer3=c:3\n");
    TSettings s = load();
    // The record does not tie the list to its count, so code that shortens the list has to set
    // both.
    s.Servers = {"a:1", "b:2"};
    s.ServerCount = 2;
    ASSERT_TRUE(save(s));
    // The save leaves the key in place, and only the lower count keeps the next load from reading
    // it.
    EXPECT_EQ(TIniFile(path()).ReadString("IRC-Servers", "Server3", ""), "c:3");
    EXPECT_EQ(load().Servers, (std::vector<std::string>{"a:1", "b:2"}));
}

// Entries skipped at load must not come back twice after a save that keeps the stored count.
TEST_F(SettingsFileTest, SkippedEntriesDoNotRepeatAfterSave) {
    // The load packs the servers into {a:1, c:3} but keeps the count at 3. The save then puts c:3
    // into Server2; if Server3 kept its old c:3 as well, the next load would read three entries,
    // the last one twice. This differs from the shrunk list above, where the lowered count already
    // hides the old key.
    put("[IRC-Servers]\nServerCount=3\nServer1=a:1\nServer2=\nServer3=c:3\n"
        "[IRC-Channels]\nChannelCount=3\nChannel1=\nChannel2=#b\nChannel3=#c\n");
    TSettings s = load();
    ASSERT_EQ(s.Servers, (std::vector<std::string>{"a:1", "c:3"}));
    ASSERT_TRUE(save(s));
    TSettings back = load();
    EXPECT_EQ(back.Servers, (std::vector<std::string>{"a:1", "c:3"}));
    EXPECT_EQ(back.ServerCount, 3);
    EXPECT_EQ(back.Channels, (std::vector<std::string>{"#b", "#c"}));
    EXPECT_EQ(back.ChannelCount, 3);
}

TEST_F(SettingsFileTest, HighlightCommaAndEmptyQuitMessage) {
    put("[Main]\nHighlight=,\nIgnore=bad!*@*, worse\nQuitMessage=\n");
    TSettings s = load();
    // A lone comma separates two empty words, so the list has two empty items and is not itself
    // empty.
    EXPECT_EQ(s.HighlightWords, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(s.IgnoreMasks, (std::vector<std::string>{"bad!*@*", "worse"}));
    // An empty quit message is replaced during the load, so the save below writes the default text
    // into the file.
    EXPECT_EQ(s.QuitMessage, DefaultQuitMessage());
    ASSERT_TRUE(save(s));
    EXPECT_EQ(TIniFile(path()).ReadString("Main", "QuitMessage", ""), DefaultQuitMessage());
}

TEST_F(SettingsFileTest, KeysNeverWrittenStayAsTheFileHasThem) {
    const std::string lines =
        "TrayBlinking=0\nESCMinimize=1\nChipTune=1\nProgressColor=0x00FF00\nReconnectTime=5\n";
    // Custom is a key the client does not declare; it has to survive the save just like the
    // declared keys that are never written.
    put("[Main]\n" + lines + "Custom=mine\n");
    TSettings s = load();
    EXPECT_FALSE(s.TrayBlinking);
    EXPECT_TRUE(s.ESCMinimize);
    EXPECT_TRUE(s.ChipTune);
    EXPECT_EQ(s.ProgressColor, 0x00FF00);
    EXPECT_EQ(s.ReconnectTime, 5);
    // These changes reach only the record. The save has to leave TrayBlinking=0 and
    // ReconnectTime=5 in the file.
    s.TrayBlinking = true;
    s.ReconnectTime = 9;
    ASSERT_TRUE(save(s));
    std::string text = contents();
    // rfind with position 0 matches only at the start, so this is a prefix test: the original
    // lines must open the file unchanged and in order, and keys added by the save come after them.
    EXPECT_EQ(text.rfind("[Main]\n" + lines + "Custom=mine\n", 0), 0u) << text;
}

TEST_F(SettingsFileTest, PerformLines) {
    // Each line, the last one included, is followed by CR LF before the bytes become upper-case
    // hex, so "a" gives 61 0D 0A.
    EXPECT_EQ(PerformToHex({"a", "b"}), "610D0A620D0A");
    EXPECT_EQ(PerformToHex({}), "");
    using L = std::vector<std::string>;
    EXPECT_EQ(PerformFromHex("610D0A620D0A"), (L{"a", "b"}));
    // A lone line feed ends a line, so two in a row leave an empty line between "a" and "b". The
    // final "b" counts although nothing ends it.
    EXPECT_EQ(PerformFromHex("610A0A62"), (L{"a", "", "b"}));
    // A lone CR ends a line too, while CR LF together counts as one end and adds no empty line.
    EXPECT_EQ(PerformFromHex("610D620A630D0A"), (L{"a", "b", "c"}));
    EXPECT_EQ(PerformFromHex("6162C0ff6"), (L{"ab\xD0\x90\xD1\x8F"})); // odd digit ignored; 1251 bytes
    EXPECT_EQ(PerformFromHex("D090D18F0D0AC3BC"),
              (L{"\xD0\x90\xD1\x8F", "\xC3\xBC"})); // UTF-8 taken as it is
    EXPECT_EQ(PerformToHex({"\xD0\x90"}), "D0900D0A");
    // Characters that are not hex digits are skipped, and the digits around them still pair up as
    // 61 and 62.
    EXPECT_EQ(PerformFromHex("61zz62"), (L{"ab"}));

    // Only the first 1023 bytes survive a save and a load.
    TSettings s;
    // The first line takes 600 bytes plus 2 for CR LF, which leaves 1023 - 602 = 421 bytes for the
    // second. The limit counts decoded bytes, not the hex digits in the file, and the cut line
    // still counts as a line without its line end.
    s.Perform = {std::string(600, 'x'), std::string(600, 'y')};
    ASSERT_TRUE(save(s));
    TSettings back = load();
    ASSERT_EQ(back.Perform.size(), 2u);
    EXPECT_EQ(back.Perform[0], std::string(600, 'x'));
    EXPECT_EQ(back.Perform[1], std::string(1023 - 602, 'y'));
    // An empty value leaves the list alone.
    put("[Autoexec]\nData=\n");
    EXPECT_TRUE(load().Perform.empty());
}

TEST_F(SettingsFileTest, FontStyleText) {
    struct Case {
        const char* text;
        TFontStyle style;
    };
    // Only the position and the total length matter: the text must have exactly six characters,
    // with B, I, U and S at positions 1 to 4. The brackets are not checked, so "xBxxSx" gives bold
    // and strikeout, while five or seven characters give no style at all.
    for (const auto& c : std::vector<Case>{
             {"[B...]", {true, false, false, false}},
             {"[BIUS]", {true, true, true, true}},
             {"[..US]", {false, false, true, true}},
             {"xBxxSx", {true, false, false, true}},
             {"[B..]", {}},
             {"[B....]", {}},
             {"", {}},
         })
        EXPECT_EQ(TextToFontStyle(c.text), c.style) << c.text;
    EXPECT_EQ(FontStyleToText({false, false, true, true}), "[..US]");
    EXPECT_EQ(FontStyleToText({}), "[....]");
    EXPECT_EQ(FontStyleToText({true, true, true, true}), "[BIUS]");
}

TEST_F(SettingsFileTest, FontStyleIsWrittenAsTheViewReadsIt) {
    struct Case {
        const char* stored;
        const char* written;
    };
    // A load followed by a save rewrites the value in its standard form: "xB..Sx" becomes
    // "[B..S]". A lower-case letter does not count, and text of the wrong length becomes the
    // regular style.
    for (const auto& c : std::vector<Case>{
             {"[BI..]", "[BI..]"},
             {"xB..Sx", "[B..S]"},
             {"[b...]", "[....]"},
             {"[B..]", "[....]"},
             {"[B....]", "[....]"},
             {"bold", "[....]"},
         }) {
        put(std::string("[Main]\nFStyle=") + c.stored + "\n");
        ASSERT_TRUE(save(load()));
        EXPECT_EQ(TIniFile(path()).ReadString("Main", "FStyle", "?"), c.written) << c.stored;
    }
}

TEST_F(SettingsFileTest, DefaultFontIsRegularAndAStoredFontIsKept) {
    TSettings fresh = load();
    EXPECT_EQ(fresh.FName, "DejaVu Sans Mono");
    EXPECT_EQ(TextToFontStyle(fresh.FStyle), TFontStyle{});
    put("[Main]\r\nFName=Lucida Console\r\nFSize=11\r\nFStyle=[B...]\r\n");
    TSettings s = load();
    EXPECT_EQ(s.FName, "Lucida Console");
    EXPECT_EQ(s.FSize, 11);
    EXPECT_EQ(s.FStyle, "[B...]");
    ASSERT_TRUE(save(s));
    EXPECT_NE(contents().find("FName=Lucida Console"), std::string::npos);
    EXPECT_NE(contents().find("FStyle=[B...]"), std::string::npos);
}

TEST_F(SettingsFileTest, PopupGroupsKeepTheLastChoice) {
    // Two flags of the first group are on and the later one, PopupTrayOnly, wins. The second group
    // is entirely off and stays so; no default is put back.
    put("[Main]\nPopupNever=1\nPopupAlways=0\nPopupTrayOnly=1\nPopupNoFocus=0\n"
        "PopupAll=0\nPopupActive=0\nPopupInactive=0\nPopupPrivateOnly=0\n");
    TSettings s = load();
    EXPECT_FALSE(s.PopupNever);
    EXPECT_TRUE(s.PopupTrayOnly);
    EXPECT_FALSE(s.PopupAlways || s.PopupNoFocus);
    EXPECT_FALSE(s.PopupAll || s.PopupActive || s.PopupInactive || s.PopupPrivateOnly);
    // PopupAll is on by default and the file does not mention it, yet the choices that are in the
    // file have to switch it off.
    put("[Main]\nPopupActive=1\nPopupPrivateOnly=1\n");
    s = load();
    EXPECT_TRUE(s.PopupPrivateOnly);
    EXPECT_FALSE(s.PopupAll || s.PopupActive || s.PopupInactive);
}

TEST_F(SettingsFileTest, NicknameWhileAwayAndLanguageChoice) {
    TSettings s;
    s.Nickname = "bob_away";
    s.Language = "Deutsch";
    // The name in the context is written in place of the record's nickname, so "bob_away" does not
    // become the permanent one. With the last flag false, Language is left out of the file.
    ASSERT_TRUE(save(s, {true, "bob", false}));
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Main", "Nickname", ""), "bob");
    EXPECT_FALSE(ini.HasKey("Main", "Language"));
    // With an empty name in the context the record's own nickname is written, and the last flag
    // now lets Language through.
    ASSERT_TRUE(save(s, {true, "", true}));
    EXPECT_EQ(TIniFile(path()).ReadString("Main", "Nickname", ""), "bob_away");
    EXPECT_EQ(TIniFile(path()).ReadString("Main", "Language", ""), "Deutsch");
}

TEST_F(SettingsFileTest, FailedSaveKeepsTheOldFile) {
    put("[Main]\nNickname=kept\n");
    TSettings s;
    TPasswordVault vault(store, path());
    QString error;
    // The target directory does not exist, so the write cannot succeed. The failure has to show in
    // both the return value and the error text, and the usual settings file must stay as it was.
    EXPECT_FALSE(SaveSettings(s, home.filePath("missing/dir/quorvel.ini"), vault, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contents(), "[Main]\nNickname=kept\n");
}

TEST_F(SettingsFileTest, OneInstanceReadAndWrittenAtOnce) {
    // There is no file yet, and the answer is then true.
    EXPECT_TRUE(ReadOneInstance(path()));
    put("[Main]\nNickname=n\nOneInstance=0\n");
    EXPECT_FALSE(ReadOneInstance(path()));
    ASSERT_TRUE(WriteOneInstance(path(), true));
    // The exact comparison shows that this call changes one value in place and, unlike a full
    // save, adds no other keys.
    EXPECT_EQ(contents(), "[Main]\nNickname=n\nOneInstance=1\n");
}

TEST_F(SettingsFileTest, ProfileArgumentChoosesTheFile) {
    EXPECT_EQ(ChooseSettingsFilePath({}), path());
    EXPECT_EQ(ChooseSettingsFilePath({"work"}), path()); // no work.ini yet: ignored
    // Opening for writing creates an empty file, which is enough: the choice depends on whether
    // the file exists, not on its content.
    QFile(home.filePath("work.ini")).open(QIODevice::WriteOnly);
    EXPECT_EQ(ChooseSettingsFilePath({"work"}), home.filePath("work.ini"));
    // The extension given is replaced by .ini, and arguments after the first are ignored.
    EXPECT_EQ(ChooseSettingsFilePath({"work.cfg", "more"}), home.filePath("work.ini"));
    QTemporaryDir other;
    QFile(other.filePath("p.ini")).open(QIODevice::WriteOnly);
    // A full path may lead outside the home directory, but again only to an .ini file that exists;
    // q.ini does not, so the next call returns the usual path.
    EXPECT_EQ(ChooseSettingsFilePath({other.filePath("p.txt")}), other.filePath("p.ini"));
    EXPECT_EQ(ChooseSettingsFilePath({other.filePath("q")}), path());
}

// Passwords: the older stored form, the keyring and a keyring that does not answer.
TEST(PasswordForm, AlphabetAndDecoding) {
    std::string alphabet = kPasswordAlphabet;
    ASSERT_EQ(alphabet.size(), 64u);
    std::string sorted = alphabet;
    std::sort(sorted.begin(), sorted.end());
    // Equality after sorting proves that each of the 64 characters occurs exactly once, which
    // decoding needs to be unambiguous.
    EXPECT_EQ(sorted, "+/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    EXPECT_NE(alphabet, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

    // Four characters with "==", "=" or no fill decode to one, two or three bytes.
    for (const std::string& pw : {std::string("a"), std::string("ab"), std::string("abc")}) {
        std::string enc = EncodePassword(pw);
        ASSERT_EQ(enc.size(), 4u);
        EXPECT_EQ(DecodePassword(enc), pw);
    }
    EXPECT_EQ(EncodePassword("a").substr(2), "==");
    EXPECT_EQ(EncodePassword("ab").substr(3), "=");
    // Fill characters left off are added back.
    EXPECT_EQ(DecodePassword(EncodePassword("a").substr(0, 2)), "a");
    std::string all;
    // Every byte value occurs, starting with zero, so a password must not be handled as
    // zero-terminated text. 256 is 85 * 3 + 1, so the last group also needs fill characters.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(DecodePassword(EncodePassword(all)), all);
    // Characters outside the alphabet give some bytes, without failing.
    EXPECT_EQ(DecodePassword("!!!!").size(), 3u);
    EXPECT_EQ(DecodePassword("").size(), 0u);
}

TEST_F(SettingsFileTest, OldStoredPasswordMovesIntoTheKeyring) {
    // The byte C0 at the end does not form valid UTF-8, so the password must pass through as plain
    // bytes without any text conversion.
    put("[Main]\nPass=" + EncodePassword("s3cret\xC0") + "\nSocksPass=\n");
    TSettings s = load();
    EXPECT_EQ(s.Pass, "s3cret\xC0");
    EXPECT_EQ(s.SocksPass, "");
    // Built over the same store and path as the vaults inside load() and save(), so EntryName
    // gives the names they used.
    TPasswordVault vault(store, path());
    ASSERT_EQ(store.entries.count(vault.EntryName("Pass")), 1u); // moved at once
    EXPECT_EQ(store.entries.count(vault.EntryName("SocksPass")), 0u);
    ASSERT_TRUE(save(s));
    EXPECT_EQ(TIniFile(path()).ReadString("Main", "Pass", "x"), "");
    EXPECT_EQ(load().Pass, "s3cret\xC0"); // now from the keyring

    // Saving an empty password removes the keyring entry and does not store an empty one.
    s.Pass = "";
    ASSERT_TRUE(save(s));
    EXPECT_EQ(store.entries.count(vault.EntryName("Pass")), 0u);
    EXPECT_EQ(load().Pass, "");
    EXPECT_FALSE(vault.TakeNotice().has_value());
}

TEST_F(SettingsFileTest, WithoutKeyringNothingIsStoredInTheClear) {
    store.available = false;
    put("[Main]\nPass=\n");
    TSettings s;
    // The test keeps one vault for both the load and the save, because the vault holds the
    // unavailable state and the pending notice; the load() helper would discard both.
    TPasswordVault vault(store, path());
    LoadSettings(s, path(), vault);
    EXPECT_TRUE(vault.KeyringUnavailable());
    auto notice = vault.TakeNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_FALSE(vault.TakeNotice().has_value()); // once
    s.Pass = "typed-this-run";
    s.SocksPass = "proxy-pw";
    ASSERT_TRUE(SaveSettings(s, path(), vault, {}));
    std::string text = contents();
    EXPECT_EQ(text.find("typed-this-run"), std::string::npos);
    EXPECT_EQ(text.find("proxy-pw"), std::string::npos);
    // The older encoded form can be turned back into the password with DecodePassword, so it must
    // not appear in the file either.
    EXPECT_EQ(text.find(EncodePassword("typed-this-run")), std::string::npos);
    EXPECT_EQ(TIniFile(path()).ReadString("Main", "Pass", "x"), "");
}

TEST_F(SettingsFileTest, WithoutKeyringAnOldStoredPasswordIsNotLost) {
    store.available = false;
    const std::string old = EncodePassword("legacy");
    put("[Main]\nPass=" + old + "\nSocksPass=" + EncodePassword("proxy") + "\n");
    TSettings s;
    TPasswordVault vault(store, path());
    LoadSettings(s, path(), vault);
    EXPECT_EQ(s.Pass, "legacy");
    // From here the two keys part ways. Pass is unchanged since the load, and the file holds its
    // only stored copy, so clearing it would lose the password. SocksPass has a new value, so its
    // old one is cleared and the new one lives only in the record.
    s.SocksPass = "changed";
    ASSERT_TRUE(SaveSettings(s, path(), vault, {}));
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Main", "Pass", ""), old);      // untouched, still only in its old form
    EXPECT_EQ(ini.ReadString("Main", "SocksPass", "x"), ""); // a new password is not written
}

} // namespace

namespace {

TEST(SettingsStore, ProfileFileIsReadAndWritten) {
    QTemporaryDir home;
    qputenv("QUORVEL_HOME", home.path().toUtf8());
    {
        // The inner block ends the life of this TIniFile before the store opens the same file.
        TIniFile ini(home.filePath("work.ini"));
        ini.WriteString("Main", "Nickname", "worker");
        ASSERT_TRUE(ini.Save());
    }
    auto memory = std::make_unique<TMemoryPasswordStore>();
    // Has to be set before the move below, which hands the object to the store and leaves this
    // pointer null.
    memory->available = false;
    TSettingsStore store({"work"}, std::move(memory));
    EXPECT_EQ(store.Path(), home.filePath("work.ini"));
    TSettings s;
    store.Load(s);
    EXPECT_EQ(s.Nickname, "worker");
    EXPECT_TRUE(store.TakeKeyringNotice().has_value());
    EXPECT_FALSE(store.TakeKeyringNotice().has_value());
    s.RealName = "Changed";
    ASSERT_TRUE(store.Save(s, {}));
    EXPECT_EQ(TIniFile(home.filePath("work.ini")).ReadString("Main", "RealName", ""), "Changed");
    // With a profile chosen, neither the load nor the save may create the usual settings file.
    EXPECT_FALSE(QFile::exists(home.filePath("quorvel.ini")));
}

} // namespace

namespace {

// A round trip passes with any order as long as encoding and decoding agree, so it takes a known
// pair of values to notice a changed order.
TEST(PasswordForm, OwnAlphabetOrderIsFixed) {
    // Values stored by earlier versions decode only with this very order.
    EXPECT_EQ(DecodePassword("lCtU"), std::string("\x00\x10\x83", 3));
    // The length 3 is given because the first byte is zero; without it the string would end there
    // and be empty.
    EXPECT_EQ(EncodePassword(std::string("\x00\x10\x83", 3)), "lCtU");
}

} // namespace
