/*
 * Turns a settings record into name=value lines, so two records can be compared as strings and a
 * mismatch shows which field differs. Overloads of one formatting function choose the form by the
 * field's type, and containers call the same set again for their items. A second helper builds a
 * filled-in record that dialog tests load before they take a dump, act on the dialog and compare
 * with a new dump.
 */
#pragma once
// Every field of the settings record as text, so a test can say "nothing changed" in one line.
#include "config/settings.h"

#include <sstream>
#include <string>

namespace dump_detail {
// Needed beside the int overload: without it a bool would be promoted to int, which prints the
// same digits but ties the form to that conversion.
inline std::string Str(bool v) {
    return v ? "1" : "0";
}
inline std::string Str(int v) {
    return std::to_string(v);
}
// The quotes make an empty value and leading or trailing blanks visible in a failure message. For
// a std::string this overload wins over the container template, which would otherwise walk through
// the characters.
inline std::string Str(const std::string& v) {
    return "'" + v + "'";
}
// Each item is followed by a comma, the last one too, so an empty list gives [] while a list
// holding one empty string gives ['',]. Items go through Str again, which also handles nested
// containers.
template <class C> std::string Str(const C& items) {
    std::string out = "[";
    for (const auto& i : items)
        out += Str(i) + ",";
    return out + "]";
}
} // namespace dump_detail

// The record is read and not changed. Take the first dump before a dialog is opened, because an
// open dialog switches EnableSound off in the live settings.
inline std::string SettingsDump(const TSettings& s) {
    using dump_detail::Str;
    std::ostringstream out;
// Prints the field's name and its value from one argument, so the two cannot drift apart. It
// expects s and out in the surrounding scope. A field added to TSettings needs a line below, or a
// change to it goes unnoticed by the tests that compare dumps.
#define QUORVEL_DUMP(f) out << #f << "=" << Str(s.f) << "\n"
    QUORVEL_DUMP(Nickname);
    QUORVEL_DUMP(Email);
    QUORVEL_DUMP(RealName);
    QUORVEL_DUMP(Pass);
    QUORVEL_DUMP(NickServerPass);
    QUORVEL_DUMP(UseSSL);
    QUORVEL_DUMP(AutoConnect);
    QUORVEL_DUMP(Reconnect);
    QUORVEL_DUMP(ReconnectTime);
    QUORVEL_DUMP(PingServer);
    QUORVEL_DUMP(PingTime);
    QUORVEL_DUMP(EnableSocks);
    QUORVEL_DUMP(SocksHost);
    QUORVEL_DUMP(EnableSocksAuth);
    QUORVEL_DUMP(SocksUser);
    QUORVEL_DUMP(SocksPass);
    QUORVEL_DUMP(QuitMessage);
    QUORVEL_DUMP(AllowQuitMessage);
    QUORVEL_DUMP(Servers);
    QUORVEL_DUMP(ServerCount);
    QUORVEL_DUMP(ActiveServer);
    QUORVEL_DUMP(Channels);
    QUORVEL_DUMP(ChannelCount);
    QUORVEL_DUMP(ActiveChannel);
    QUORVEL_DUMP(HotChannels);
    QUORVEL_DUMP(AutoJoin);
    QUORVEL_DUMP(Rejoin);
    QUORVEL_DUMP(Perform);
    QUORVEL_DUMP(ExecuteBefore);
    QUORVEL_DUMP(ColorScheme);
    QUORVEL_DUMP(HackerMode);
    QUORVEL_DUMP(Input);
    QUORVEL_DUMP(ToolBar);
    QUORVEL_DUMP(AutoScroll);
    QUORVEL_DUMP(Wordwrap);
    QUORVEL_DUMP(Tabbed);
    QUORVEL_DUMP(AlwaysOnTop);
    QUORVEL_DUMP(Opacity);
    QUORVEL_DUMP(Timestamp);
    QUORVEL_DUMP(TimeMask);
    QUORVEL_DUMP(QuoteMask);
    QUORVEL_DUMP(ShowJoinQuit);
    QUORVEL_DUMP(ShowAddress);
    QUORVEL_DUMP(GiveFocus);
    QUORVEL_DUMP(AutoSelection);
    QUORVEL_DUMP(AutoPrivate);
    QUORVEL_DUMP(AutoFocusPrivate);
    QUORVEL_DUMP(UsersWidth);
    QUORVEL_DUMP(ForeColor);
    QUORVEL_DUMP(BackColor);
    QUORVEL_DUMP(ProgressColor);
    QUORVEL_DUMP(HintDelay);
    QUORVEL_DUMP(Highlight);
    QUORVEL_DUMP(HighlightType);
    QUORVEL_DUMP(HighlightCase);
    QUORVEL_DUMP(Ignore);
    QUORVEL_DUMP(EnableAutoaway);
    QUORVEL_DUMP(AutoawayTime);
    QUORVEL_DUMP(ChangeNick);
    QUORVEL_DUMP(AutoNick);
    QUORVEL_DUMP(Autoaway);
    QUORVEL_DUMP(AutoawayMsg);
    QUORVEL_DUMP(SaveLog);
    QUORVEL_DUMP(LogServerWindow);
    QUORVEL_DUMP(SeparateLogs);
    QUORVEL_DUMP(LogPath);
    QUORVEL_DUMP(FlashWindow);
    QUORVEL_DUMP(TrayBlinking);
    QUORVEL_DUMP(ToTray);
    QUORVEL_DUMP(XMinimize);
    QUORVEL_DUMP(ESCMinimize);
    QUORVEL_DUMP(ConfirmExit);
    QUORVEL_DUMP(PopupNever);
    QUORVEL_DUMP(PopupAlways);
    QUORVEL_DUMP(PopupTrayOnly);
    QUORVEL_DUMP(PopupNoFocus);
    QUORVEL_DUMP(PopupAll);
    QUORVEL_DUMP(PopupActive);
    QUORVEL_DUMP(PopupInactive);
    QUORVEL_DUMP(PopupPrivateOnly);
    QUORVEL_DUMP(OneInstance);
    QUORVEL_DUMP(DisableDCC);
    QUORVEL_DUMP(DisableCTCP);
    QUORVEL_DUMP(DisablePrivate);
    QUORVEL_DUMP(AllowRun);
    QUORVEL_DUMP(AutoGet);
    QUORVEL_DUMP(DefaultPort);
    QUORVEL_DUMP(PacketSize);
    QUORVEL_DUMP(LastInterface);
    QUORVEL_DUMP(EnablePlugin);
    QUORVEL_DUMP(DisablePlugins);
    QUORVEL_DUMP(PluginPath);
    QUORVEL_DUMP(LastBots);
    QUORVEL_DUMP(EnableSound);
    QUORVEL_DUMP(IgnoreRepeat);
    QUORVEL_DUMP(SoundVolume);
    QUORVEL_DUMP(ChipTune);
    QUORVEL_DUMP(SoundFiles);
    QUORVEL_DUMP(FName);
    QUORVEL_DUMP(FSize);
    QUORVEL_DUMP(FCharset);
    QUORVEL_DUMP(FStyle);
    QUORVEL_DUMP(ColorSchemeCount);
    QUORVEL_DUMP(ColorSchemeActive);
    QUORVEL_DUMP(ActiveColors);
    QUORVEL_DUMP(Encoding);
    QUORVEL_DUMP(Width);
    QUORVEL_DUMP(Height);
    QUORVEL_DUMP(Left);
    QUORVEL_DUMP(Top);
    QUORVEL_DUMP(Maximized);
    QUORVEL_DUMP(Language);
    QUORVEL_DUMP(HighlightWords);
    QUORVEL_DUMP(IgnoreMasks);
    QUORVEL_DUMP(LastPlugins);
    QUORVEL_DUMP(SoundEventNames);
#undef QUORVEL_DUMP
    // One line per scheme, so a change in one scheme does not blur into the others; an added or
    // lost scheme changes the number of lines.
    for (const TColorIdx& c : s.ColorSchemes)
        out << "Scheme=" << Str(c) << "\n";
    return out.str();
}

// A record with a value other than the default wherever the options dialog writes, in the form
// the dialog keeps (sorted lists, canonical numbers), so OK without changes must keep all of it.
inline TSettings EditedSettings() {
    // Starts from the defaults, so a field not assigned below keeps its default value.
    TSettings s;
    s.Nickname = "Alice";
    s.Email = "alice@example.org";
    s.RealName = "Alice Liddell";
    s.Pass = "secret";
    s.NickServerPass = true;
    s.UseSSL = true;
    s.AutoConnect = true;
    s.Reconnect = true;
    s.PingServer = true;
    s.PingTime = 90;
    s.EnableSocks = true;
    s.SocksHost = "127.0.0.1:1080";
    s.EnableSocksAuth = true;
    s.SocksUser = "u";
    s.SocksPass = "p";
    s.QuitMessage = "bye";
    s.AllowQuitMessage = false;
    // Sorted without regard to case: a plain byte order would put Beta before alpha. The count has
    // to match the list, and active index 1 means Beta.example:7000.
    s.Servers = {"alpha.example:6667", "Beta.example:7000", "gamma.example:6697"};
    s.ServerCount = 3;
    s.ActiveServer = 1;
    // '#' sorts before '&', so &c comes after #d.
    s.Channels = {"#a", "#b key", "#d", "&c"};
    s.ChannelCount = 4;
    s.ActiveChannel = 3;
    // Positions in Channels, here #a and #d. The active channel, 3, is deliberately a different
    // row, so mixing up the two notions shows.
    s.HotChannels = {0, 2};
    s.AutoJoin = true;
    s.Rejoin = true;
    // The blank line in the middle must survive the trip through the multi-line edit.
    s.Perform = {"/join #x", "", "/msg nickserv hi"};
    s.ExecuteBefore = true;
    s.Timestamp = true;
    s.TimeMask = "hh:mm";
    s.QuoteMask = "%s:";
    s.ShowJoinQuit = true;
    s.ShowAddress = false;
    s.GiveFocus = false;
    s.AutoSelection = false;
    s.AutoPrivate = false;
    s.AutoFocusPrivate = true;
    s.HintDelay = 12;
    s.Highlight = "alice,bob";
    s.HighlightType = 2;
    s.HighlightCase = true;
    s.Ignore = "*!*@spam,troll";
    s.EnableAutoaway = true;
    s.AutoawayTime = 25;
    s.ChangeNick = true;
    s.AutoNick = "%nick%|afk";
    s.Autoaway = true;
    s.AutoawayMsg = "gone";
    s.SaveLog = true;
    s.LogServerWindow = true;
    s.SeparateLogs = false;
    s.LogPath = "";
    s.FlashWindow = true;
    s.ToTray = true;
    s.XMinimize = true;
    s.ConfirmExit = false;
    s.OneInstance = false;
    s.DisableDCC = true;
    s.DisableCTCP = true;
    s.DisablePrivate = true;
    s.AllowRun = true;
    s.AutoGet = true;
    s.EnablePlugin = true;
    s.DisablePlugins = true;
    s.PluginPath = "";
    s.EnableSound = true;
    s.IgnoreRepeat = false;
    s.SoundVolume = 40;
    // Index 3 is the event row that the cancel test selects to find this path on the button.
    s.SoundFiles[3] = "/sounds/notice.wav";
    s.Encoding = 5;
    TColorIdx second = DefaultColorScheme();
    second[SlotBackground] = "00";
    second[SlotName] = "Light";
    // Goes behind the scheme a default record already holds, which gives the count of 2 and makes
    // this one index 1.
    s.ColorSchemes.push_back(second);
    s.ColorSchemeCount = 2;
    s.ColorSchemeActive = 1;
    // The active colors are a copy of the active scheme, so they have to be set along with the
    // index.
    s.ActiveColors = second;
    // Called last so that it works from the values assigned above.
    s.RebuildDerivedLists();
    return s;
}
