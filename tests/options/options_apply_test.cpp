/*
 * Checks what pressing OK or Cancel in the options does to a client, without showing a window.
 * Dialog takes an edited copy of the settings, opens the options through TOptionsApply, and then
 * applies or cancels. Tests change the copy through d.v, while s is the client's live settings, so
 * writing to s after a Dialog exists imitates a change made while the options are open. Starting
 * values therefore have to be in s before the Dialog is built. Results are read from the live
 * settings, the lines in Sent, the questions the host was asked and the calls FakeEffects
 * recorded.
 */
#include "config/options_apply.h"
#include "config/settings_file.h"
#include "notify/sound_events.h"
#include "plugins/plugins.h"
#include "settings_dump.h"
#include "support/language_fixture.h"
#include "support/test_client.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Stands in for the effects outside the settings. Calls are counted or appended in order, so a
// test can tell no call from one call with false. The autostart flag also feeds back: what
// SetStartWithSystem writes is what StartWithSystemEnabled reports next.
struct FakeEffects : IOptionsEffects {
    int connectCommands = 0, widgetColors = 0, enableSoundClicks = 0;
    bool autostart = false;
    std::vector<bool> autostartWrites, singleInstance, oneInstanceWrites;
    // Not owned. While null, EnableSoundClick only counts; Dialog points it at the live settings
    // so that a click also has its result.
    TSettings* settings = nullptr;
    void ConnectCommand() override { ++connectCommands; }
    void ApplyWidgetColors() override { ++widgetColors; }
    // Flips the live switch as a menu click does, instead of setting a value, so the outcome
    // depends on the state the switch is in when the click arrives.
    void EnableSoundClick() override {
        ++enableSoundClicks;
        if (settings)
            settings->EnableSound = !settings->EnableSound;
    }
    bool StartWithSystemEnabled() override { return autostart; }
    void SetStartWithSystem(bool on) override {
        autostartWrites.push_back(on);
        autostart = on;
    }
    void SetSingleInstance(bool on) override { singleInstance.push_back(on); }
    void WriteOneInstance(bool on) override { oneInstanceWrites.push_back(on); }
    std::vector<int> pingPeriods;
    void SetPingPeriod(int ms) override { pingPeriods.push_back(ms); }
};

// Opens, lets the test change the controls' values, presses OK.
struct Dialog {
    // Edit has to run before Open, because Open turns the live EnableSound off. A copy taken
    // afterwards would show sound as off, and a plain OK would look like the user's own change.
    explicit Dialog(TestClient& t, bool autostart = false)
        : t(t), apply(t.client.OptionsNeeds(), t.client.Settings(), t.client.State(), t.client.Language()) {
        fx.settings = &t.client.Settings();
        fx.autostart = autostart;
        edit = apply.Edit(autostart);
        opened = apply.Open();
    }
    // False means the user refused the reconnect question. What Open changed is then still in
    // place until Cancel is called with the same opening.
    bool Ok() { return apply.Apply(edit, opened, fx); }
    void Cancel() { apply.Cancel(opened); }
    // A control the key table declares, set as the user leaves it.
    void Control(const char* key, const TControlValue& value) {
        // The key has to be in the table, since the result of the lookup is dereferenced directly.
        // Values pass through the control's conversion here, for example the inversion of
        // AllowRun, which a direct write to d.v skips.
        SetFromControl(*FindSettingDecl(key), edit.settings, value);
    }
    TestClient& t;
    TOptionsApply apply;
    FakeEffects fx;
    TOptionsEdit edit;
    TOptionsOpening opened;
    // Bound to this object's own edit, so it stays valid when the constructor assigns edit. A
    // copied Dialog would still refer to the settings of the original.
    TSettings& v = edit.settings;
};

// Members are built in order and destroyed in reverse, so the temporary home exists before the
// client and outlives it. Each test gets a fresh pair.
class OptionsApply : public testing::Test {
protected:
    TTempHome home;
    TestClient t;
    TSettings& s = t.client.Settings();
};

// Accepts one ASCII capital followed by lower-case letters, with both length limits inclusive.
// Digits, blanks and a second capital fail, and so does an empty string for any minLen above zero.
bool IsWord(const std::string& w, size_t minLen, size_t maxLen) {
    if (w.size() < minLen || w.size() > maxLen)
        return false;
    for (size_t i = 0; i < w.size(); ++i) {
        char c = w[i];
        bool ok = i == 0 ? (c >= 'A' && c <= 'Z') : (c >= 'a' && c <= 'z');
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// Runs from default and from edited settings, so a value that is lost or reset on the way through
// the copy shows up in the dump. Autostart is already on and the box agrees, hence no write is
// expected.
TEST_F(OptionsApply, OkWithoutChangesKeepsEverySetting) {
    for (const TSettings& start : {TSettings(), EditedSettings()}) {
        s = start;
        std::string before = SettingsDump(s);
        Dialog d(t, true);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(SettingsDump(s), before);
        EXPECT_EQ(d.fx.connectCommands, 0);
        EXPECT_TRUE(d.fx.autostartWrites.empty());
        EXPECT_TRUE(d.fx.oneInstanceWrites.empty());
        EXPECT_EQ(d.fx.enableSoundClicks, 0);
        EXPECT_TRUE(t.Sent.empty());
    }
}

// The edits cover server, nickname, DCC and colours, so a partial apply before the question would
// change the dump. The volume is different: it is altered in the live settings, and it is Cancel
// that has to bring it back.
TEST_F(OptionsApply, NoToTheReconnectQuestionDiscardsEverything) {
    s = EditedSettings();
    t.client.State().Connected = true;
    std::string before = SettingsDump(s);
    Dialog d(t);
    d.v.ActiveServer = 0;
    d.v.Nickname = "Other";
    d.v.DisableDCC = false;
    d.edit.ColorsEdited = true;
    d.v.ColorSchemes[0][SlotText] = "04";
    t.client.Settings().SoundVolume = 5; // live while the dialog is open
    t.host.Answers = {TAnswer::No};
    EXPECT_FALSE(d.Ok());
    d.Cancel(); // what the dialog does after a refused OK
    EXPECT_EQ(SettingsDump(s), before);
    ASSERT_EQ(t.host.Questions.size(), 1u);
    EXPECT_EQ(t.host.Questions[0].Caption, "Quorvel");
    EXPECT_EQ(t.host.Questions[0].Text,
              "You are now connected to an IRC server. The connection will be closed. Continue?");
    EXPECT_EQ(t.host.Questions[0].Kind, TQuestionKind::YesNo);
    EXPECT_EQ(d.fx.connectCommands, 0);
    EXPECT_TRUE(t.Sent.empty());
}

TEST_F(OptionsApply, YesClosesTheConnectionThenApplies) {
    t.client.State().Connected = true;
    s.Servers = {"a.example:6667", "b.example:6667"};
    Dialog d(t);
    d.v.Servers = s.Servers;
    d.v.ActiveServer = 1;
    t.host.Answers = {TAnswer::Yes};
    d.fx.settings = nullptr;
    // Clears Connected as a real disconnect would, which the plain fake does not do. This object
    // is handed to Apply directly, because Ok would pass the Dialog's own fx.
    struct : FakeEffects {
        TConnectionState* st = nullptr;
        void ConnectCommand() override {
            ++connectCommands;
            st->Connected = false;
        }
    } fx;
    fx.st = &t.client.State();
    ASSERT_TRUE(d.apply.Apply(d.edit, d.opened, fx));
    EXPECT_EQ(fx.connectCommands, 1);
    EXPECT_EQ(s.ActiveServer, 1);
    // The server window is named after the host alone: "b.example:6667" loses its port.
    EXPECT_EQ(t.client.Windows().At(0).WindowName, "b.example");
}

// The server comparison ignores case, so a connection attempt in progress is not interrupted, yet
// the new spelling is still stored.
TEST_F(OptionsApply, SameServerInAnotherCaseAsksNothing) {
    t.client.State().Connecting = true;
    s.Servers = {"irc.example:6667"};
    Dialog d(t);
    d.v.Servers = {"IRC.example:6667"};
    ASSERT_TRUE(d.Ok());
    EXPECT_TRUE(t.host.Questions.empty());
    EXPECT_EQ(s.Servers, std::vector<std::string>{"IRC.example:6667"});
}

TEST_F(OptionsApply, ReconnectQuestionComesFromTheLanguageFile) {
    // The generated texts carry the "xx" prefix, so the expected string proves the question was
    // read from the loaded file and not from the built-in English. The file has to be written
    // before it is loaded.
    auto lang = CompleteLanguage("xx");
    home.WriteLanguage("Test.lng", lang);
    ASSERT_TRUE(t.client.Language().LoadLanguageFile("Test.lng"));
    t.client.State().Connected = true;
    s.Servers = {"a:1", "b:1"};
    Dialog d(t);
    d.v.ActiveServer = 1;
    t.host.Answers = {TAnswer::No};
    EXPECT_FALSE(d.Ok());
    ASSERT_EQ(t.host.Questions.size(), 1u);
    EXPECT_EQ(t.host.Questions[0].Text, "xx Options 34");
}

// Offline, the new name goes straight into the settings. Connected, a NICK line is sent and the
// setting keeps the old name; while connecting, neither happens. Each case needs its own client,
// so that it starts from the default name with nothing sent.
TEST_F(OptionsApply, NicknameFollowsTheConnectionState) {
    struct Case {
        bool connected, connecting;
        const char* expectedNick;
        bool sent;
    } cases[] = {
        {false, false, "Newnick", false}, {true, false, "Quorvel", true}, {false, true, "Quorvel", false}};
    for (auto& c : cases) {
        TestClient tc;
        tc.client.State().Connected = c.connected;
        tc.client.State().Connecting = c.connecting;
        Dialog d(tc);
        d.v.Nickname = "Newnick";
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(tc.client.Settings().Nickname, c.expectedNick);
        EXPECT_EQ(tc.Sent, c.sent ? std::vector<std::string>{"NICK Newnick"} : std::vector<std::string>{});
    }
}

TEST_F(OptionsApply, NicknameChangeIsWrittenWithoutTheWireEncoding) {
    TestClient tc;
    tc.client.State().Connected = true;
    tc.client.Settings().Encoding = 2; // KOI8-R would turn the Cyrillic A (0xC0) into 0xE1
    Dialog d(tc);
    // The hex escape ends at the n because n is not a hex digit. A following letter from a to f
    // would be read as part of the escape.
    d.v.Nickname = "\xC0nn";
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(tc.Sent, std::vector<std::string>{"NICK \xC0nn"});
}

TEST_F(OptionsApply, EmptyIdentityEditsGetGeneratedValues) {
    // The generated values vary, so many rounds are run to exercise the length limits. The fields
    // are cleared in each round because the previous OK stored generated ones.
    for (int i = 0; i < 50; ++i) {
        Dialog d(t);
        d.v.Nickname.clear();
        d.v.Email.clear();
        d.v.RealName.clear();
        ASSERT_TRUE(d.Ok());
        EXPECT_TRUE(IsWord(s.Nickname, 4, 8)) << s.Nickname;
        size_t at = s.Email.find('@');
        ASSERT_NE(at, std::string::npos) << s.Email;
        ASSERT_GE(s.Email.size(), 4u);
        EXPECT_EQ(s.Email.substr(s.Email.size() - 4), ".org");
        std::string user = s.Email.substr(0, at), host = s.Email.substr(at + 1, s.Email.size() - at - 5);
        // IsWord wants a leading capital, so an X is put before these lower-case parts. The limits
        // 5 to 9 therefore mean 4 to 8 real letters.
        EXPECT_TRUE(IsWord("X" + user, 5, 9) && IsWord("X" + host, 5, 9)) << s.Email;
        size_t blank = s.RealName.find(' ');
        ASSERT_NE(blank, std::string::npos);
        EXPECT_TRUE(IsWord(s.RealName.substr(0, blank), 4, 8) && IsWord(s.RealName.substr(blank + 1), 4, 8))
            << s.RealName;
    }
}

// Counts and joined texts are derived from the lists on OK. Hot channels come back sorted, {2, 0}
// as {0, 2}, and the empty last highlight word survives as the trailing comma in "me,".
TEST_F(OptionsApply, ListsAndIndexes) {
    Dialog d(t);
    d.v.Servers = {"a:1", "b:2"};
    d.v.ActiveServer = 1;
    d.v.Channels = {"#x", "#y", "#z"};
    d.v.ActiveChannel = 2;
    d.v.HotChannels = {2, 0};
    d.v.HighlightWords = {"me", ""};
    d.v.IgnoreMasks = {"x!*@*"};
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(s.ServerCount, 2);
    EXPECT_EQ(s.ActiveServer, 1);
    EXPECT_EQ(t.client.Windows().At(0).WindowName, "b");
    EXPECT_EQ(s.ChannelCount, 3);
    EXPECT_EQ(s.ActiveChannel, 2);
    EXPECT_EQ(s.HotChannels, (std::vector<int>{0, 2}));
    EXPECT_EQ(s.Highlight, "me,");
    EXPECT_EQ(s.HighlightWords, (std::vector<std::string>{"me", ""}));
    EXPECT_EQ(s.Ignore, "x!*@*");
    EXPECT_EQ(s.IgnoreMasks, std::vector<std::string>{"x!*@*"});
}

// Text that is not a number gives the defaults 7, 60 and 10. Zero is a valid hint delay but falls
// back for the other two, while negative numbers and hex are taken as they are. The cases share
// one client: the third row gives 7 although the second stored 0, so the fallback is the default
// and not the previous value.
TEST_F(OptionsApply, NumberEditsFallBack) {
    struct Case {
        const char *hint, *ping, *away;
        int hintDelay, pingTime, awayTime;
    } cases[] = {{"x", "x", "x", 7, 60, 10},
                 {"0", "0", "0", 0, 60, 10},
                 {"", "", "", 7, 60, 10},
                 {"99", "5", "999", 99, 5, 999},
                 {"-3", "-1", "0x10", -3, -1, 16}};
    for (auto& c : cases) {
        Dialog d(t);
        d.Control("HintDelay", std::string(c.hint));
        d.Control("PingTime", std::string(c.ping));
        d.Control("AutoawayTime", std::string(c.away));
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(s.HintDelay, c.hintDelay) << c.hint;
        EXPECT_EQ(s.PingTime, c.pingTime) << c.ping;
        EXPECT_EQ(s.AutoawayTime, c.awayTime) << c.away;
    }
}

// The two switches are judged separately. The proxy needs a host and, if a port is given, a usable
// one: "proxy" passes, "proxy:0" and "proxy:x" do not. Authentication needs both user and
// password, whatever the host is. The host text is stored even when its switch is turned off.
TEST_F(OptionsApply, ProxySwitchesNeedUsableValues) {
    struct Case {
        const char *host, *user, *pass;
        bool socks, auth;
    } cases[] = {{"127.0.0.1:1080", "u", "p", true, true},
                 {"proxy", "u", "", true, false},
                 {"proxy:0", "", "p", false, false},
                 {"", "u", "p", false, true},
                 {"proxy:x", "u", "p", false, true}};
    for (auto& c : cases) {
        Dialog d(t);
        d.v.EnableSocks = true;
        d.v.EnableSocksAuth = true;
        d.v.SocksHost = c.host;
        d.v.SocksUser = c.user;
        d.v.SocksPass = c.pass;
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(s.EnableSocks, c.socks) << c.host;
        EXPECT_EQ(s.EnableSocksAuth, c.auth) << c.host;
        EXPECT_EQ(s.SocksHost, c.host);
    }
}

// Two enabled plugins still cost a single DisableAll call, so the count follows the OK and not the
// number of plugins.
TEST_F(OptionsApply, DisablePluginsTurnsEnabledPluginsOff) {
    t.client.Plugins().PluginsEnabled = 2;
    Dialog d(t);
    d.v.DisablePlugins = true;
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(t.client.Plugins().DisableAllCalls, 1);
    EXPECT_FALSE(t.client.Plugins().AnyPluginEnabled());
    EXPECT_TRUE(s.DisablePlugins);
    // Already disabled: nothing more to turn off.
    Dialog again(t);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(t.client.Plugins().DisableAllCalls, 1);
}

TEST_F(OptionsApply, PluginDirectoryChangesOnlyWithoutEnabledPlugins) {
    Dialog d(t);
    d.v.PluginPath = "  More Plugins/ ";
    ASSERT_TRUE(d.Ok());
    // Outer blanks are trimmed, the inner one becomes an underscore and the slash a backslash. The
    // directory is created under the home with the cleaned name.
    EXPECT_EQ(s.PluginPath, "More_Plugins\\");
    EXPECT_TRUE(QDir(home.Path() + "/More_Plugins").exists());
    EXPECT_EQ(t.client.Plugins().ScanCalls, 1);

    t.client.Plugins().PluginsEnabled = 1;
    Dialog d2(t);
    d2.v.PluginPath = "Elsewhere";
    ASSERT_TRUE(d2.Ok());
    // With a plugin enabled the new path is dropped silently and OK still succeeds; only the scan
    // runs again.
    EXPECT_EQ(s.PluginPath, "More_Plugins\\");
    EXPECT_EQ(t.client.Plugins().ScanCalls, 2);
}

TEST_F(OptionsApply, LogDirectoryIsNormalisedAndCreated) {
    Dialog d(t);
    d.v.LogPath = " chat logs/ ";
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(s.LogPath, "chat_logs\\");
    EXPECT_TRUE(QDir(home.Path() + "/chat_logs").exists());
    Dialog d2(t);
    d2.v.LogPath = "a\\b\\c"; // two levels missing: cannot be created
    ASSERT_TRUE(d2.Ok());
    // A directory that cannot be created clears the setting; the earlier chat_logs path is not
    // kept.
    EXPECT_EQ(s.LogPath, "");
}

TEST_F(OptionsApply, OnlyTheFirstSchemeIsEverEdited) {
    s = EditedSettings(); // two schemes, the second active
    // Copied by value, since references into s would follow the very changes the comparisons below
    // look for.
    const TColorIdx first = s.ColorSchemes[0], second = s.ColorSchemes[1];
    // A stored scheme stays chosen: the edited copy goes nowhere, the font still applies.
    Dialog d(t);
    d.edit.ColorsEdited = true;
    d.v.ColorSchemes[0][SlotText] = "04";
    d.v.FName = "DejaVu Sans Mono";
    d.v.FSize = 12;
    d.v.FCharset = 204;
    d.v.FStyle = FontStyleToText({true, true, false, true});
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(s.ColorSchemes[0], first);
    EXPECT_EQ(s.ColorSchemes[1], second);
    EXPECT_EQ(s.ActiveColors, second);
    EXPECT_EQ(s.FName, "DejaVu Sans Mono");
    EXPECT_EQ(s.FSize, 12);
    EXPECT_EQ(s.FCharset, 204);
    // One position per flag in the order given, with a dot for the one that is off: true, true,
    // false, true becomes "BI.S" inside the brackets.
    EXPECT_EQ(s.FStyle, "[BI.S]");
    EXPECT_EQ(d.fx.widgetColors, 1);
    EXPECT_EQ(t.ServerView()->BackgroundColor(), 0xFFFFFFu); // slot 0 "00" of the second: white

    // The first scheme chosen: it takes the edited copy; the second never changes.
    Dialog d2(t);
    d2.v.ColorSchemeActive = 0;
    d2.edit.ColorsEdited = true;
    d2.v.ColorSchemes[0][SlotText] = "04";
    d2.v.ColorSchemes[0][SlotBackground] = "02";
    ASSERT_TRUE(d2.Ok());
    EXPECT_EQ(s.ColorSchemes[0][SlotText], "04");
    EXPECT_EQ(s.ColorSchemes[1], second);
    EXPECT_EQ(s.ActiveColors, s.ColorSchemes[0]);
    EXPECT_EQ(t.ServerView()->BackgroundColor(), 0x000080u); // navy
}

// ColorsEdited decides whether colours and font are taken over at all. Without it the changed
// values in the copy are ignored and the defaults remain.
TEST_F(OptionsApply, ColoursUntouchedWhenNotEdited) {
    Dialog d(t);
    d.v.ColorSchemes[0][SlotText] = "04";
    d.v.FName = "Other";
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(s.ColorSchemes[0][SlotText], "11");
    EXPECT_EQ(s.FName, "DejaVu Sans Mono");
    EXPECT_EQ(d.fx.widgetColors, 0);
}

TEST_F(OptionsApply, SoundSwitchGoesThroughTheMenuAction) {
    s.EnableSound = true;
    Dialog d(t);
    EXPECT_FALSE(s.EnableSound); // quiet while open
    d.v.EnableSound = false;
    ASSERT_TRUE(d.Ok());
    // One click has to turn the sound off. Since the fake flips the switch, the value muted by
    // Open must be back at true when the click arrives, or the flip alone would leave it on.
    EXPECT_EQ(d.fx.enableSoundClicks, 1);
    EXPECT_FALSE(s.EnableSound);
}

// Slot 0 is emptied and slot 5 filled, so restoring has to work in both directions. The volume
// must also reach the sound player again, not just the settings, which LastVolumeApplied checks.
TEST_F(OptionsApply, CancelRestoresSoundFilesVolumeAndSwitch) {
    s.EnableSound = true;
    s.SoundFiles[0] = "/a.wav";
    s.SoundVolume = 70;
    std::string before = SettingsDump(s);
    Dialog d(t);
    s.SoundFiles[0].clear();
    s.SoundFiles[5] = "/b.ogg";
    s.SoundVolume = 10;
    d.Cancel();
    EXPECT_EQ(SettingsDump(s), before);
    EXPECT_EQ(t.client.Sounds().LastVolumeApplied, 70);
}

// Each change reaches both the running program and the stored value exactly once. Every Dialog has
// its own fx, so the second list does not contain the first call.
TEST_F(OptionsApply, OneInstanceOffAndOnAgain) {
    Dialog off(t);
    off.v.OneInstance = false;
    ASSERT_TRUE(off.Ok());
    EXPECT_EQ(off.fx.singleInstance, std::vector<bool>{false});
    EXPECT_EQ(off.fx.oneInstanceWrites, std::vector<bool>{false});
    Dialog on(t);
    on.v.OneInstance = true;
    ASSERT_TRUE(on.Ok());
    EXPECT_EQ(on.fx.singleInstance, std::vector<bool>{true});
    EXPECT_EQ(on.fx.oneInstanceWrites, std::vector<bool>{true});
}

// The constructor argument is what the system reports and the edit is what the box says; a write
// is expected because they differ.
TEST_F(OptionsApply, StartWithSystemFollowsTheBox) {
    Dialog d(t, false);
    d.edit.StartWithSystem = true;
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.fx.autostartWrites, std::vector<bool>{true});
    Dialog d2(t, true);
    d2.edit.StartWithSystem = false;
    ASSERT_TRUE(d2.Ok());
    EXPECT_EQ(d2.fx.autostartWrites, std::vector<bool>{false});
}

TEST_F(OptionsApply, DisableRunIsTheInverseOfAllowRun) {
    Dialog d(t);
    const TSettingDecl& run = *FindSettingDecl("AllowRun");
    // The control shows the opposite of the stored value: AllowRun false reads as ticked, and
    // unticking it stores true.
    EXPECT_EQ(ControlValue(run, d.v), TControlValue(true)); // "Disable /RUN command" ticked
    d.Control("AllowRun", false);
    ASSERT_TRUE(d.Ok());
    EXPECT_TRUE(s.AllowRun);
}

// Seconds become milliseconds, with one call per OK. 45 gives 45000, and 0 first falls back to 60
// and gives 60000. 99999999 times 1000 would not fit a 32-bit int, so it is capped at 2000000000,
// and a negative time gives 0.
TEST_F(OptionsApply, PingPeriodFollowsPingTime) {
    struct Case {
        const char* edit;
        int period;
    } cases[] = {{"45", 45000}, {"0", 60000}, {"99999999", 2000000000}, {"-5", 0}};
    for (auto& c : cases) {
        Dialog d(t);
        d.Control("PingTime", std::string(c.edit));
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.fx.pingPeriods, std::vector<int>{c.period}) << c.edit;
    }
}
