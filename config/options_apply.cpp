#include "config/options_apply.h"

#include "app/client.h"
#include "app/host.h"
#include "config/generate_name.h"
#include "config/options_rules.h"
#include "display/log_files.h"
#include "display/output_pipeline.h"
#include "display/palette.h"
#include "notify/sound_events.h"
#include "plugins/plugins.h"
#include "text/text_util.h"

#include <algorithm>

namespace {

std::string Join(const std::vector<std::string>& items, const char* sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += sep;
        out += items[i];
    }
    return out;
}

const std::string kReconnectQuestion =
    "You are now connected to a IRC server. The connection will be closed. Continue?";

} // namespace

TRgb PaletteRgb(int index) {
    return PaletteColor(index);
}

TRgb SchemeColor(const TColorIdx& scheme, int slot) {
    if (slot < 0 || slot >= static_cast<int>(scheme.size()))
        return 0x000000;
    return ColorOf(scheme, slot);
}

std::string StyleText(const TFontStyle& st) {
    std::string out = "[....]";
    if (st.Bold)
        out[1] = 'B';
    if (st.Italic)
        out[2] = 'I';
    if (st.Underline)
        out[3] = 'U';
    if (st.StrikeOut)
        out[4] = 'S';
    return out;
}

TFontStyle StyleFromText(const std::string& t) {
    TFontStyle st;
    st.Bold = t.size() > 1 && t[1] == 'B';
    st.Italic = t.size() > 2 && t[2] == 'I';
    st.Underline = t.size() > 3 && t[3] == 'U';
    st.StrikeOut = t.size() > 4 && t[4] == 'S';
    return st;
}

TOptionsValues OptionsFromSettings(const TSettings& s, bool startWithSystem) {
    TOptionsValues v;
    v.Nickname = s.Nickname;
    v.Email = s.Email;
    v.RealName = s.RealName;
    v.Pass = s.Pass;
    v.NickServerPass = s.NickServerPass;
    v.Servers = s.Servers;
    v.ActiveServer = s.ActiveServer;
    v.AutoConnect = s.AutoConnect;
    v.UseSSL = s.UseSSL;
    v.Reconnect = s.Reconnect;
    v.PingServer = s.PingServer;
    v.PingTime = std::to_string(s.PingTime);
    v.EnableSocks = s.EnableSocks;
    v.SocksHost = s.SocksHost;
    v.SocksUser = s.SocksUser;
    v.SocksPass = s.SocksPass;
    v.EnableSocksAuth = s.EnableSocksAuth;
    v.Channels = s.Channels;
    v.ActiveChannel = s.ActiveChannel;
    v.HotChannels = s.HotChannels;
    v.Encoding = s.Encoding;
    v.AutoJoin = s.AutoJoin;
    v.Rejoin = s.Rejoin;
    v.Highlights = s.HighlightWords;
    v.HighlightCase = s.HighlightCase;
    v.HighlightType = s.HighlightType;
    v.Ignores = s.IgnoreMasks;
    v.Perform = s.Perform;
    v.ExecuteBefore = s.ExecuteBefore;
    v.ColorSchemeActive = s.ColorSchemeActive;
    v.EditColors = s.ColorSchemes.empty() ? DefaultColorScheme() : s.ColorSchemes[0];
    v.EditFont = TViewFont{s.FName, s.FSize, s.FCharset, StyleFromText(s.FStyle)};
    v.EnableSound = s.EnableSound;
    v.IgnoreRepeat = s.IgnoreRepeat;
    v.SaveLog = s.SaveLog;
    v.LogServerWindow = s.LogServerWindow;
    v.SeparateLogs = s.SeparateLogs;
    v.LogPath = s.LogPath;
    v.QuoteMask = s.QuoteMask;
    v.TimeMask = s.TimeMask;
    v.HintDelay = std::to_string(s.HintDelay);
    v.EnablePlugin = s.EnablePlugin;
    v.PluginPath = s.PluginPath;
    v.ConfirmExit = s.ConfirmExit;
    v.AllowQuitMessage = s.AllowQuitMessage;
    v.QuitMessage = s.QuitMessage;
    v.EnableAutoaway = s.EnableAutoaway;
    v.AutoawayTime = std::to_string(s.AutoawayTime);
    v.ChangeNick = s.ChangeNick;
    v.AutoNick = s.AutoNick;
    v.Autoaway = s.Autoaway;
    v.AutoawayMsg = s.AutoawayMsg;
    v.Timestamp = s.Timestamp;
    v.FlashWindow = s.FlashWindow;
    v.ToTray = s.ToTray;
    v.AutoPrivate = s.AutoPrivate;
    v.AutoFocusPrivate = s.AutoFocusPrivate;
    v.AutoSelection = s.AutoSelection;
    v.ShowJoinQuit = s.ShowJoinQuit;
    v.ShowAddress = s.ShowAddress;
    v.GiveFocus = s.GiveFocus;
    v.XMinimize = s.XMinimize;
    v.StartWithSystem = startWithSystem;
    v.OneInstance = s.OneInstance;
    v.DisableDCC = s.DisableDCC;
    v.DisableCTCP = s.DisableCTCP;
    v.DisablePrivate = s.DisablePrivate;
    v.DisableRun = !s.AllowRun;
    v.DisablePlugins = s.DisablePlugins;
    v.AutoGet = s.AutoGet;
    return v;
}

TOptionsOpening OpenOptions(TSettings& s) {
    TOptionsOpening o;
    o.EnableSound = s.EnableSound;
    o.SoundFiles = s.SoundFiles;
    o.SoundVolume = s.SoundVolume;
    o.OneInstance = s.OneInstance;
    o.LogServerWindow = s.LogServerWindow;
    o.SeparateLogs = s.SeparateLogs;
    // Event sounds stay quiet while the dialog is open.
    s.EnableSound = false;
    return o;
}

void CancelOptions(TClient& client, const TOptionsOpening& opened) {
    TSettings& s = client.Settings();
    s.EnableSound = opened.EnableSound;
    s.SoundFiles = opened.SoundFiles;
    s.SoundVolume = opened.SoundVolume;
    client.Sounds().SetSoundVolume(s.SoundVolume);
}

void ApplyColorScheme(TClient& client, const TColorIdx& edit, const TViewFont& font, IOptionsEffects& fx) {
    TSettings& s = client.Settings();
    if (s.ColorSchemes.empty())
        s.ColorSchemes.push_back(DefaultColorScheme());
    int a = s.ColorSchemeActive;
    if (a < 0 || a >= static_cast<int>(s.ColorSchemes.size()))
        a = 0;
    // Only the first scheme is edited; the stored ones never change here.
    if (a == 0)
        s.ColorSchemes[0] = edit;
    s.ActiveColors = s.ColorSchemes[static_cast<size_t>(a)];
    s.FName = font.Name;
    s.FCharset = font.Charset;
    s.FSize = font.Size;
    s.FStyle = StyleText(font.Style);
    TRgb background = SchemeColor(s.ActiveColors, SlotBackground);
    TRgb text = SchemeColor(s.ActiveColors, SlotText);
    for (int i = 0; i < client.Windows().Count(); ++i) {
        IOutputView* view = client.Windows().At(i).OutputView.get();
        if (!view)
            continue;
        view->SetColors(text, background);
        view->SetFont(font);
    }
    fx.ApplyWidgetColors();
}

bool ApplyOptions(TClient& client, const TOptionsValues& in, const TOptionsOpening& opened,
                  IOptionsEffects& fx) {
    TSettings& s = client.Settings();
    TConnectionState& st = client.State();
    TOptionsValues v = in;

    // 1. Empty identity edits get generated values.
    if (v.Nickname.empty())
        v.Nickname = GeneratedNickname();
    if (v.Email.empty())
        v.Email = GeneratedEmail();
    if (v.RealName.empty())
        v.RealName = GeneratedRealName();

    // 2. Another server while connected: the connection is closed first, or nothing happens.
    if (v.Servers.empty())
        v.Servers = s.Servers;
    if (v.ActiveServer < 0 || v.ActiveServer >= static_cast<int>(v.Servers.size()))
        v.ActiveServer = 0;
    const std::string& chosen = v.Servers[static_cast<size_t>(v.ActiveServer)];
    if (!SameText(chosen, s.ActiveServerEntry()) && (st.Connected || st.Connecting)) {
        std::string question = client.Text("Options", 34, kReconnectQuestion);
        if (client.Host().Ask(kProgramName, question, TQuestionKind::YesNo) != TAnswer::Yes)
            return false;
        fx.ConnectCommand();
    }

    // 3. Servers and the server window's caption.
    s.Servers = v.Servers;
    s.ActiveServer = v.ActiveServer;
    s.ServerCount = static_cast<int>(v.Servers.size());
    if (client.Windows().Count() > 0)
        client.Windows().SetCaption(0, ServerWindowName(s));

    // 4. Channels.
    if (!v.Channels.empty()) {
        s.Channels = v.Channels;
        s.ChannelCount = static_cast<int>(v.Channels.size());
    }
    s.ActiveChannel = v.ActiveChannel;
    s.HotChannels = v.HotChannels;
    std::sort(s.HotChannels.begin(), s.HotChannels.end());

    // 5. A new nickname goes to the server while connected; the reply changes the setting.
    if (v.Nickname != s.Nickname) {
        if (st.Connected) {
            if (client.Windows().Count() > 0 && client.Windows().At(0).OutputView)
                client.Output().SendLine(*client.Windows().At(0).OutputView, "NICK " + v.Nickname);
        } else if (!st.Connecting) {
            s.Nickname = v.Nickname;
        }
    }

    // 6.
    s.Email = v.Email;
    s.RealName = v.RealName;
    s.Pass = v.Pass;
    s.AutoConnect = v.AutoConnect;
    s.UseSSL = v.UseSSL;
    s.Reconnect = v.Reconnect;
    s.PingServer = v.PingServer;
    s.SocksHost = v.SocksHost;
    s.SocksUser = v.SocksUser;
    s.SocksPass = v.SocksPass;
    s.AutoJoin = v.AutoJoin;
    s.Rejoin = v.Rejoin;
    s.Encoding = v.Encoding;
    s.TimeMask = v.TimeMask;
    s.QuoteMask = v.QuoteMask;
    s.QuitMessage = v.QuitMessage;

    // 7, 8. Directories.
    s.LogPath = Trim(v.LogPath);
    client.Logs().ApplyLogPath();
    std::string plugins = Trim(v.PluginPath);
    if (!SameText(plugins, s.PluginPath)) {
        if (!client.Plugins().AnyPluginEnabled())
            s.PluginPath = NormalizePluginPath(plugins);
        client.Plugins().ScanPluginDirectory();
    }

    // 9. Numbers.
    s.HintDelay = EditNumber(v.HintDelay, 7, false);
    s.PingTime = EditNumber(v.PingTime, 60, true);
    // The timer's period in milliseconds, kept inside what an int and the timer can hold.
    fx.SetPingPeriod(std::clamp(s.PingTime, 0, 2000000) * 1000);
    s.AutoawayTime = EditNumber(v.AutoawayTime, 10, true);
    s.EnableAutoaway = v.EnableAutoaway;
    s.ChangeNick = v.ChangeNick;
    s.Autoaway = v.Autoaway;
    s.AutoNick = v.AutoNick;
    s.AutoawayMsg = v.AutoawayMsg;

    // 10. A proxy needs a usable address, authentication both names.
    s.EnableSocks = v.EnableSocks && !NormalizeServerAddress(v.SocksHost).empty();
    s.EnableSocksAuth = v.EnableSocksAuth && !v.SocksUser.empty() && !v.SocksPass.empty();
    s.HighlightCase = v.HighlightCase;

    // 12. Colours.
    s.ColorSchemeActive = v.ColorSchemeActive;
    if (s.ColorSchemeActive < 0 || s.ColorSchemeActive >= static_cast<int>(s.ColorSchemes.size()))
        s.ColorSchemeActive = 0;
    if (v.ColorsEdited)
        ApplyColorScheme(client, v.EditColors, v.EditFont, fx);

    // 13. Highlight words and ignore masks.
    s.Highlight = Join(v.Highlights, ",");
    s.Ignore = Join(v.Ignores, ",");
    s.HighlightWords = SplitSettingList(s.Highlight);
    s.IgnoreMasks = SplitSettingList(s.Ignore);
    s.HighlightType = v.HighlightType;

    // 14.
    s.SaveLog = v.SaveLog;
    s.LogServerWindow = v.LogServerWindow;
    s.Timestamp = v.Timestamp;
    s.FlashWindow = v.FlashWindow;
    s.ConfirmExit = v.ConfirmExit;
    s.ToTray = v.ToTray;
    s.AutoPrivate = v.AutoPrivate;
    s.AutoFocusPrivate = v.AutoFocusPrivate;
    s.DisableDCC = v.DisableDCC;
    s.DisableCTCP = v.DisableCTCP;
    s.DisablePrivate = v.DisablePrivate;
    s.AllowRun = !v.DisableRun;

    // 15. Disabling plugins turns the enabled ones off.
    if (!s.DisablePlugins && v.DisablePlugins)
        client.Plugins().DisableAllPlugins();
    s.DisablePlugins = v.DisablePlugins;

    // 16.
    s.AutoGet = v.AutoGet;
    s.AutoSelection = v.AutoSelection;
    s.ShowJoinQuit = v.ShowJoinQuit;
    s.ShowAddress = v.ShowAddress;
    s.GiveFocus = v.GiveFocus;
    s.XMinimize = v.XMinimize;
    s.OneInstance = v.OneInstance;
    s.NickServerPass = v.NickServerPass;
    s.EnablePlugin = v.EnablePlugin;
    s.AllowQuitMessage = v.AllowQuitMessage;
    s.SeparateLogs = v.SeparateLogs;
    // 11, done once the switches are taken: the log files they no longer want are closed.
    client.Logs().OptionsConfirmed(opened.LogServerWindow, opened.SeparateLogs);

    // 17. Start with the system.
    bool exists = fx.StartWithSystemEnabled();
    if (v.StartWithSystem != exists)
        fx.SetStartWithSystem(v.StartWithSystem);

    // 18.
    s.Perform = v.Perform;
    s.ExecuteBefore = v.ExecuteBefore;
    s.IgnoreRepeat = v.IgnoreRepeat;

    // 19. The sound switch goes through its menu action so the tick and the toolbar follow.
    s.EnableSound = opened.EnableSound;
    if (v.EnableSound != s.EnableSound)
        fx.EnableSoundClick();

    // 20. The single-instance listener follows OneInstance, which is written at once.
    if (s.OneInstance != opened.OneInstance) {
        fx.SetSingleInstance(s.OneInstance);
        fx.WriteOneInstance(s.OneInstance);
    }
    return true;
}
