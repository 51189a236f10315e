#include "config/options_apply.h"

#include "config/generate_name.h"
#include "config/options_rules.h"
#include "config/settings_file.h"
#include "text/text_util.h"

#include <algorithm>

namespace {

using S = TSettings;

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
    "You are now connected to an IRC server. The connection will be closed. Continue?";

// A field that OK takes as the control left it.
void TakeField(const TSettingDecl& d, const TSettings& from, TSettings& to) {
    std::visit([&](auto field) { to.*field = from.*field; }, d.field);
}

} // namespace

TControlValue ControlValue(const TSettingDecl& d, const TSettings& s) {
    switch (d.control.kind) {
    case TControlKind::Check:
        return s.*std::get<bool S::*>(d.field);
    case TControlKind::InverseCheck:
        return !(s.*std::get<bool S::*>(d.field));
    case TControlKind::Edit:
        return s.*std::get<std::string S::*>(d.field);
    case TControlKind::NumberEdit:
    case TControlKind::PositiveNumberEdit:
        return std::to_string(s.*std::get<int S::*>(d.field));
    case TControlKind::Combo: {
        int v = s.*std::get<int S::*>(d.field);
        // A value the range rule refuses shows its fallback; without a rule any index is shown.
        if (d.range.active && (v < d.range.lo || v > d.range.hi))
            return d.range.fallback;
        return v;
    }
    case TControlKind::None:
        break;
    }
    return false;
}

void SetFromControl(const TSettingDecl& d, TSettings& s, const TControlValue& value) {
    switch (d.control.kind) {
    case TControlKind::Check:
        if (auto on = std::get_if<bool>(&value))
            s.*std::get<bool S::*>(d.field) = *on;
        break;
    case TControlKind::InverseCheck:
        if (auto on = std::get_if<bool>(&value))
            s.*std::get<bool S::*>(d.field) = !*on;
        break;
    case TControlKind::Edit:
        if (auto text = std::get_if<std::string>(&value))
            s.*std::get<std::string S::*>(d.field) = *text;
        break;
    case TControlKind::NumberEdit:
    case TControlKind::PositiveNumberEdit:
        if (auto text = std::get_if<std::string>(&value))
            s.*std::get<int S::*>(d.field) = EditNumber(*text, std::get<int>(d.defaultValue),
                                                        d.control.kind == TControlKind::PositiveNumberEdit);
        break;
    case TControlKind::Combo:
        // No entry chosen keeps the value.
        if (auto index = std::get_if<int>(&value); index && *index >= 0)
            s.*std::get<int S::*>(d.field) = *index;
        break;
    case TControlKind::None:
        break;
    }
}

TOptionsApply::TOptionsApply(IOptionsNeeds& needs, TSettings& settings, const TConnectionState& state,
                             const TLanguageTexts& language)
    : m_needs(needs), m_settings(settings), m_state(state), m_language(language) {}

TOptionsEdit TOptionsApply::Edit(bool startWithSystem) const {
    TOptionsEdit edit;
    edit.settings = m_settings;
    if (edit.settings.ColorSchemes.empty())
        edit.settings.ColorSchemes.push_back(DefaultColorScheme());
    edit.StartWithSystem = startWithSystem;
    return edit;
}

TOptionsOpening TOptionsApply::Open() {
    TSettings& s = m_settings;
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

void TOptionsApply::Cancel(const TOptionsOpening& opened) {
    TSettings& s = m_settings;
    s.EnableSound = opened.EnableSound;
    s.SoundFiles = opened.SoundFiles;
    s.SoundVolume = opened.SoundVolume;
    m_needs.SetSoundVolume(s.SoundVolume);
}

void TOptionsApply::ApplyColorScheme(const TSettings& edited, IOptionsEffects& fx) {
    TSettings& s = m_settings;
    if (s.ColorSchemes.empty())
        s.ColorSchemes.push_back(DefaultColorScheme());
    int active = s.ColorSchemeActive;
    if (active < 0 || active >= static_cast<int>(s.ColorSchemes.size()))
        active = 0;
    // Only the first scheme is edited; the stored ones never change here.
    if (active == 0)
        s.ColorSchemes[0] = edited.ColorSchemes.empty() ? DefaultColorScheme() : edited.ColorSchemes[0];
    s.ActiveColors = s.ColorSchemes[static_cast<size_t>(active)];
    s.FName = edited.FName;
    s.FCharset = edited.FCharset;
    s.FSize = edited.FSize;
    s.FStyle = edited.FStyle;
    m_needs.ApplyViewColors();
    fx.ApplyWidgetColors();
}

bool TOptionsApply::Apply(const TOptionsEdit& edit, const TOptionsOpening& opened, IOptionsEffects& fx) {
    TSettings& s = m_settings;
    TSettings v = edit.settings;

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
    if (!SameText(chosen, s.ActiveServerEntry()) && (m_state.Connected || m_state.Connecting)) {
        std::string question = m_language.Text("Options", 34, kReconnectQuestion);
        if (!m_needs.AskYesNo(kProgramName, question))
            return false;
        fx.ConnectCommand();
    }

    // 3. Servers and the server window's caption.
    s.Servers = v.Servers;
    s.ActiveServer = v.ActiveServer;
    s.ServerCount = static_cast<int>(v.Servers.size());
    m_needs.SetServerWindowCaption(ServerWindowName(s));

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
        if (m_state.Connected)
            m_needs.SendUnconvertedLine("NICK " + v.Nickname);
        else if (!m_state.Connecting)
            s.Nickname = v.Nickname;
    }

    // 6, 9, 14, 16, 18: every key the dialog edits without a rule of its own is taken as its
    // control left it. None of the side effects below reads one of them before its own step.
    for (const TSettingDecl& d : SettingDecls())
        if (d.control.Edited() && !d.Has(TSettingFlag::OwnApplyRule))
            TakeField(d, v, s);

    // 7, 8. Directories.
    s.LogPath = Trim(v.LogPath);
    m_needs.ApplyLogPath();
    std::string plugins = Trim(v.PluginPath);
    if (!SameText(plugins, s.PluginPath)) {
        if (!m_needs.AnyPluginEnabled())
            s.PluginPath = NormalizePluginPath(plugins);
        m_needs.ScanPluginDirectory();
    }

    // 9. The ping timer's period in milliseconds, kept inside what an int and the timer can hold.
    fx.SetPingPeriod(std::clamp(s.PingTime, 0, 2000000) * 1000);

    // 10. A proxy needs a usable address, authentication both names.
    s.EnableSocks = v.EnableSocks && !NormalizeServerAddress(v.SocksHost).empty();
    s.EnableSocksAuth = v.EnableSocksAuth && !v.SocksUser.empty() && !v.SocksPass.empty();

    // 12. Colours.
    s.ColorSchemeActive = v.ColorSchemeActive;
    if (s.ColorSchemeActive < 0 || s.ColorSchemeActive >= static_cast<int>(s.ColorSchemes.size()))
        s.ColorSchemeActive = 0;
    if (edit.ColorsEdited)
        ApplyColorScheme(v, fx);

    // 13. Highlight words and ignore masks.
    s.Highlight = Join(v.HighlightWords, ",");
    s.Ignore = Join(v.IgnoreMasks, ",");
    s.HighlightWords = SplitSettingList(s.Highlight);
    s.IgnoreMasks = SplitSettingList(s.Ignore);

    // 15. Disabling plugins turns the enabled ones off.
    if (!s.DisablePlugins && v.DisablePlugins)
        m_needs.DisableAllPlugins();
    s.DisablePlugins = v.DisablePlugins;

    // 11, done once the switches are taken: the log files they no longer want are closed.
    m_needs.LogSwitchesChanged(opened.LogServerWindow, opened.SeparateLogs);

    // 17. Start with the system.
    if (edit.StartWithSystem != fx.StartWithSystemEnabled())
        fx.SetStartWithSystem(edit.StartWithSystem);

    // 18.
    s.Perform = v.Perform;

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
