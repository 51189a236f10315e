/*
 * Declares the settings in one constant table and applies its rules to a record. A row ties a key
 * and its file section to a member of TSettings, with a default and, where needed, a range rule
 * and flags. Callers find a row with FindSettingDecl or walk all of them with SettingDecls, then
 * call ApplyDefault before reading a value and ApplyRangeRule after it. The type of the member
 * pointer decides how a row is handled, so its default has to be of a matching kind. The functions
 * keep no state and change only the record passed in.
 */
#include "config/settings_table.h"

#include <QLocale>

#include <array>

namespace {

// Builds an active rule with both bounds included. A value outside is replaced by fallback, not
// moved to the nearest bound: Range(1, 65535, 1717) turns 70000 into 1717. Nothing checks that
// fallback itself lies between lo and hi, so a new row must see to that. INT_MAX as hi leaves only
// the lower bound in effect.
constexpr TRangeRule Range(int lo, int hi, int fallback) {
    return {true, lo, hi, fallback};
}
using F = TSettingFlag;
using S = TSettings;

// Grouped as the record is; the order of reading and writing is the file module's.
const std::array kDecls = std::to_array<TSettingDecl>({
    // Identity and server connection
    {"Nickname", kSectionMain, &S::Nickname, "Quorvel", {}, F::None, 32},
    {"Email", kSectionMain, &S::Email, "quorvel@localhost", {}, F::None, 50},
    {"RealName", kSectionMain, &S::RealName, "Wobble Crank", {}, F::None, 50},
    {"Pass", kSectionMain, &S::Pass, "", {}, F::Secret, 50},
    {"NickServerPass", kSectionMain, &S::NickServerPass, false},
    {"UseSSL", kSectionMain, &S::UseSSL, false},
    {"AutoConnect", kSectionMain, &S::AutoConnect, false},
    {"Reconnect", kSectionMain, &S::Reconnect, false},
    {"ReconnectTime", kSectionMain, &S::ReconnectTime, 21, Range(1, INT_MAX, 21), F::NeverWritten},
    {"PingServer", kSectionMain, &S::PingServer, false},
    {"PingTime", kSectionMain, &S::PingTime, 60, {}, F::None, 3},
    {"EnableSocks", kSectionMain, &S::EnableSocks, false},
    {"SocksHost", kSectionMain, &S::SocksHost, "", {}, F::None, 200},
    {"EnableSocksAuth", kSectionMain, &S::EnableSocksAuth, false},
    {"SocksUser", kSectionMain, &S::SocksUser, "", {}, F::None, 200},
    {"SocksPass", kSectionMain, &S::SocksPass, "", {}, F::Secret, 200},
    {"QuitMessage", kSectionMain, &S::QuitMessage, &DefaultQuitMessage, {}, F::EmptyIsDefault, 200},
    {"AllowQuitMessage", kSectionMain, &S::AllowQuitMessage, true},
    // Server and channel lists: counts and indexes (the entries are lists)
    {"ServerCount", kSectionServers, &S::ServerCount, 0},
    {"ActiveServer", kSectionServers, &S::ActiveServer, 0},
    {"ChannelCount", kSectionChannels, &S::ChannelCount, 0},
    {"ActiveChannel", kSectionChannels, &S::ActiveChannel, 0},
    {"AutoJoin", kSectionMain, &S::AutoJoin, false},
    {"Rejoin", kSectionMain, &S::Rejoin, false},
    {"ExecuteBefore", kSectionMain, &S::ExecuteBefore, false},
    // Display and windows
    {"ColorScheme", kSectionMain, &S::ColorScheme, 2},
    {"HackerMode", kSectionMain, &S::HackerMode, false},
    {"Input", kSectionMain, &S::Input, true},
    {"ToolBar", kSectionMain, &S::ToolBar, false},
    {"AutoScroll", kSectionMain, &S::AutoScroll, true},
    {"Wordwrap", kSectionMain, &S::Wordwrap, true},
    {"Tabbed", kSectionMain, &S::Tabbed, true},
    {"AlwaysOnTop", kSectionMain, &S::AlwaysOnTop, false},
    {"Opacity", kSectionMain, &S::Opacity, 255},
    {"Timestamp", kSectionMain, &S::Timestamp, false},
    {"TimeMask", kSectionMain, &S::TimeMask, "hh:mm:ss", {}, F::None, 28},
    {"QuoteMask", kSectionMain, &S::QuoteMask, "%s,", {}, F::None, 28},
    {"ShowJoinQuit", kSectionMain, &S::ShowJoinQuit, false},
    {"ShowAddress", kSectionMain, &S::ShowAddress, true},
    {"GiveFocus", kSectionMain, &S::GiveFocus, true},
    {"AutoSelection", kSectionMain, &S::AutoSelection, true},
    {"AutoPrivate", kSectionMain, &S::AutoPrivate, true},
    {"AutoFocusPrivate", kSectionMain, &S::AutoFocusPrivate, false},
    {"UsersWidth", kSectionMain, &S::UsersWidth, 150},
    {"ForeColor", kSectionMain, &S::ForeColor, -1, Range(-1, 15, -1)},
    {"BackColor", kSectionMain, &S::BackColor, -1, Range(-1, 15, -1)},
    {"ProgressColor", kSectionMain, &S::ProgressColor, 8388608, {}, F::NeverWritten},
    {"HintDelay", kSectionMain, &S::HintDelay, 7, Range(1, 99, 7), F::None, 2},
    // Highlighting and ignoring
    {"Highlight", kSectionMain, &S::Highlight, "", {}, F::None, 200},
    {"HighlightType", kSectionMain, &S::HighlightType, 0},
    {"HighlightCase", kSectionMain, &S::HighlightCase, false},
    {"Ignore", kSectionMain, &S::Ignore, "", {}, F::None, 200},
    // Away
    {"EnableAutoaway", kSectionMain, &S::EnableAutoaway, false},
    {"AutoawayTime", kSectionMain, &S::AutoawayTime, 10, {}, F::None, 3},
    {"ChangeNick", kSectionMain, &S::ChangeNick, false},
    {"AutoNick", kSectionMain, &S::AutoNick, "%nick%_away", {}, F::None, 32},
    {"Autoaway", kSectionMain, &S::Autoaway, false},
    {"AutoawayMsg", kSectionMain, &S::AutoawayMsg, "I'm away", {}, F::None, 300},
    // Logging
    {"SaveLog", kSectionMain, &S::SaveLog, false},
    {"LogServerWindow", kSectionMain, &S::LogServerWindow, false},
    {"SeparateLogs", kSectionMain, &S::SeparateLogs, true},
    {"LogPath", kSectionMain, &S::LogPath, "Logs\\"},
    // Notifications, tray and window behaviour
    {"FlashWindow", kSectionMain, &S::FlashWindow, false},
    {"TrayBlinking", kSectionMain, &S::TrayBlinking, true, {}, F::NeverWritten},
    {"ToTray", kSectionMain, &S::ToTray, false},
    {"XMinimize", kSectionMain, &S::XMinimize, false},
    {"ESCMinimize", kSectionMain, &S::ESCMinimize, false, {}, F::NeverWritten},
    {"ConfirmExit", kSectionMain, &S::ConfirmExit, true},
    {"PopupNever", kSectionMain, &S::PopupNever, false},
    {"PopupAlways", kSectionMain, &S::PopupAlways, false},
    {"PopupTrayOnly", kSectionMain, &S::PopupTrayOnly, true},
    {"PopupNoFocus", kSectionMain, &S::PopupNoFocus, false},
    {"PopupAll", kSectionMain, &S::PopupAll, true},
    {"PopupActive", kSectionMain, &S::PopupActive, false},
    {"PopupInactive", kSectionMain, &S::PopupInactive, false},
    {"PopupPrivateOnly", kSectionMain, &S::PopupPrivateOnly, false},
    {"OneInstance", kSectionMain, &S::OneInstance, true},
    // Security, file transfer and plugins
    {"DisableDCC", kSectionMain, &S::DisableDCC, false},
    {"DisableCTCP", kSectionMain, &S::DisableCTCP, false},
    {"DisablePrivate", kSectionMain, &S::DisablePrivate, false},
    {"AllowRun", kSectionMain, &S::AllowRun, false},
    {"AutoGet", kSectionMain, &S::AutoGet, false},
    {"DefaultPort", kSectionMain, &S::DefaultPort, 1717, Range(1, 65535, 1717)},
    {"PacketSize", kSectionMain, &S::PacketSize, 2, Range(0, 4, 2)},
    {"LastInterface", kSectionMain, &S::LastInterface, ""},
    {"EnablePlugin", kSectionMain, &S::EnablePlugin, false},
    {"DisablePlugins", kSectionMain, &S::DisablePlugins, false},
    {"PluginPath", kSectionMain, &S::PluginPath, "Plugins\\"},
    {"LastBots", kSectionMain, &S::LastBots, ""},
    // Sound
    {"EnableSound", kSectionMain, &S::EnableSound, false},
    {"IgnoreRepeat", kSectionMain, &S::IgnoreRepeat, true},
    {"SoundVolume", kSectionMain, &S::SoundVolume, 100, Range(0, 100, 100)},
    {"ChipTune", kSectionMain, &S::ChipTune, false, {}, F::NeverWritten},
    // Fonts and colours
    {"FName", kSectionMain, &S::FName, "Lucida Console"},
    {"FSize", kSectionMain, &S::FSize, 9},
    {"FCharset", kSectionMain, &S::FCharset, &DefaultFontCharset},
    {"FStyle", kSectionMain, &S::FStyle, "[B...]"},
    {"ColorSchemeCount", kSectionMain, &S::ColorSchemeCount, 1, Range(1, 50, 1)},
    // Its upper bound follows ColorSchemeCount; the file module checks it after both are read.
    {"ColorSchemeActive", kSectionMain, &S::ColorSchemeActive, 0},
    {"Encoding", kSectionMain, &S::Encoding, 0, Range(0, 5, 0)},
    // Main window and language
    {"Width", kSectionMain, &S::Width, 610},
    {"Height", kSectionMain, &S::Height, 400},
    {"Left", kSectionMain, &S::Left, 10},
    {"Top", kSectionMain, &S::Top, 10},
    {"Maximized", kSectionMain, &S::Maximized, false},
    {"Language", kSectionMain, &S::Language, "unknown"},
});

// Inherits from several lambdas and brings their call operators into one overload set, so that
// std::visit picks the lambda whose parameter fits the type held by the variant.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Lets the compiler deduce the base types from the initialisers, which is needed because a
// lambda's type has no name to write out.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

// The table has static storage, so the span and pointers to its rows stay valid while the program
// runs. Its order is also the order in which the file module handles keys that its own lists do
// not name.
std::span<const TSettingDecl> SettingDecls() {
    return kDecls;
}

// Matches the whole key, case included. The result points into the table and is not owned by the
// caller.
const TSettingDecl* FindSettingDecl(const std::string& key) {
    // The first match wins, so keys must be unique: a second row with the same key would never be
    // found here, yet a walk over SettingDecls would still apply it.
    for (const auto& d : kDecls)
        if (key == d.key)
            return &d;
    // Callers treat this differently: the file module takes an unknown key as a programming error,
    // while the password callback in the settings store ignores it.
    return nullptr;
}

// The table stores this function's address, not its result, so the system locale is asked each
// time the default is applied. Both results fit in the single byte that ReadKey keeps of FCharset.
int DefaultFontCharset() {
    return QLocale::system().language() == QLocale::Russian ? 204 : 1;
}

// Overwrites the field whatever it held, so it must run before a value from the file is stored,
// never after.
void ApplyDefault(const TSettingDecl& d, TSettings& s) {
    // The visit goes by the type of the field, and std::get then demands a default of the same
    // kind. A row that pairs a bool field with a number, say, would throw std::bad_variant_access
    // when it is applied.
    std::visit(Overloaded{
                   [&](bool S::*f) { s.*f = std::get<bool>(d.defaultValue); },
                   [&](int S::*f) {
                       // A number's default is either a constant or a function to call. FCharset
                       // uses a function because its default depends on the system; Width simply
                       // holds 610.
                       if (auto fn = std::get_if<int (*)()>(&d.defaultValue))
                           s.*f = (*fn)();
                       else
                           s.*f = std::get<int>(d.defaultValue);
                   },
                   [&](std::string S::*f) {
                       // Texts work the same way: QuitMessage gets its default from a function,
                       // the others from a literal that is copied into the field.
                       if (auto fn = std::get_if<std::string (*)()>(&d.defaultValue))
                           s.*f = (*fn)();
                       else
                           s.*f = std::get<const char*>(d.defaultValue);
                   },
               },
               d.field);
}

// Corrects a value after it has been read. For HintDelay, with Range(1, 99, 7), both 0 and 150
// become 7, while 99 stays because the bounds belong to the range.
void ApplyRangeRule(const TSettingDecl& d, TSettings& s) {
    // Only whole numbers have a range; on a bool or text row an active rule would have no effect.
    // The test also guarantees that the std::get below finds the type it asks for.
    if (!d.range.active || !std::holds_alternative<int S::*>(d.field))
        return;
    // A reference to the field itself, so the assignment below changes the record and not a copy.
    int& v = s.*std::get<int S::*>(d.field);
    if (v < d.range.lo || v > d.range.hi)
        v = d.range.fallback;
}
