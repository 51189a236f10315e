/*
 * Loads and saves the settings record by walking two fixed lists of steps, where a step is either
 * a declared key or an "@" name for work that is more than one plain read or write. A plain key
 * goes through ReadKey or WriteKey, which choose the access by the field's type and send secrets
 * through the vault. Load order matters because later steps use earlier results: counts before
 * lists, channels before hot channels, schemes before the active colors. Keys absent from a list
 * are handled after it. The remaining functions choose the file and convert perform lines, hot
 * channels and font styles to and from text.
 */
#include "config/settings_file.h"

#include "config/home_dir.h"
#include "config/ini_file.h"
#include "config/passwords.h"
#include "config/settings_table.h"
#include "text/text_codec.h"
#include "text/text_util.h"

#include <QDir>

#include <QFileInfo>
#include <algorithm>

namespace {

using S = TSettings;

// Steps that are not a single key of the table.
constexpr const char* kStepServersAndChannels = "@ServersAndChannels";
constexpr const char* kStepHotChannels = "@HotChannels";
constexpr const char* kStepPerform = "@Perform";
constexpr const char* kStepColorSchemes = "@ColorSchemes";
constexpr const char* kStepSounds = "@Sounds";
constexpr const char* kStepPopupTiming = "@PopupTiming";
constexpr const char* kStepPopupWindows = "@PopupWindows";
constexpr const char* kStepLastPlugins = "@LastPlugins";
constexpr const char* kStepHighlightWords = "@HighlightWords";
constexpr const char* kStepIgnoreMasks = "@IgnoreMasks";
// Has to follow both the ColorSchemeActive key and the color scheme step, since it copies the
// scheme at that index.
constexpr const char* kStepActiveColors = "@ActiveColors";

// Grouped by the steps of loading, one line per step.
// clang-format off
const std::vector<std::string> kLoadOrder = {
    "Language", "LastInterface", "ReconnectTime",
    "ChannelCount", "ServerCount", "ActiveServer", "ActiveChannel",
    kStepServersAndChannels, kStepHotChannels, kStepPerform,
    "ColorScheme",
    "ColorSchemeCount", "ColorSchemeActive", kStepColorSchemes, kStepActiveColors,
    kStepSounds,
    "Input", "AutoConnect", "UseSSL", "AutoScroll", "ToolBar", "AutoJoin", "SaveLog", "Rejoin", "Reconnect",
    "ShowJoinQuit", "ShowAddress", "GiveFocus", "EnableSocks", "EnableSocksAuth", "PingServer", "NickServerPass",
    "EnablePlugin", "AllowQuitMessage", "AllowRun", "SeparateLogs", "Autoaway", "ChangeNick", "EnableAutoaway",
    "AutoSelection", "Timestamp", "TrayBlinking", "ESCMinimize", "FlashWindow", "HighlightCase", "EnableSound",
    "IgnoreRepeat", "ExecuteBefore", "Tabbed", "AutoPrivate", "AutoFocusPrivate", "AutoGet", "OneInstance",
    "DisableDCC", "DisableCTCP", "DisablePrivate", "DisablePlugins", "ChipTune",
    "ToTray", "XMinimize", "ConfirmExit", "LogServerWindow",
    "PopupNever", "PopupAlways", "PopupTrayOnly", "PopupNoFocus", kStepPopupTiming,
    "PopupAll", "PopupActive", "PopupInactive", "PopupPrivateOnly", kStepPopupWindows,
    "LastBots", kStepLastPlugins,
    "TimeMask", "PluginPath",
    "LogPath",
    "ProgressColor", "QuoteMask", "SocksHost", "SocksUser", "SocksPass", "QuitMessage", "AutoNick", "AutoawayMsg",
    "Highlight", kStepHighlightWords, "Ignore", kStepIgnoreMasks,
    "HackerMode",
    "Nickname", "Email", "RealName", "FName", "FStyle", "HighlightType", "UsersWidth", "SoundVolume", "ForeColor",
    "BackColor", "Encoding", "Opacity", "PingTime", "AutoawayTime",
    "HintDelay", "DefaultPort", "PacketSize",
    "FSize", "FCharset", "Pass",
    "Wordwrap", "AlwaysOnTop",
    "Width", "Height", "Left", "Top", "Maximized",
};
// clang-format on

constexpr const char* kStepNickname = "@Nickname";
// These steps occur only in the save order; the sound and perform steps are shared with loading.
// The "@" keeps step names apart from keys: no declared key starts with it, so a step can never be
// mistaken for one.
constexpr const char* kStepLanguage = "@Language";
constexpr const char* kStepSchemes = "@Schemes";
constexpr const char* kStepServers = "@Servers";
constexpr const char* kStepChannels = "@Channels";

// clang-format off
const std::vector<std::string> kSaveOrder = {
    "ColorScheme", "Input", "AutoConnect", "UseSSL", "ToolBar", "AutoScroll", "AutoJoin", "SaveLog", "Rejoin",
    "Reconnect", "ShowJoinQuit", "ShowAddress", "GiveFocus", "EnableSocks", "EnableSocksAuth", "PingServer",
    "NickServerPass", "EnablePlugin", "AllowQuitMessage", "AllowRun", "SeparateLogs", "Autoaway", "ChangeNick",
    "EnableAutoaway", "AutoSelection", "Timestamp", "FlashWindow", "HighlightCase", "EnableSound", "IgnoreRepeat",
    "ExecuteBefore", "Tabbed", "AutoPrivate", "AutoFocusPrivate", "AutoGet", "OneInstance", "DisableDCC",
    "DisableCTCP", "DisablePrivate", "DisablePlugins", "ToTray", "XMinimize",
    "PopupNever", "PopupAlways", "PopupTrayOnly", "PopupNoFocus",
    "PopupAll", "PopupActive", "PopupInactive", "PopupPrivateOnly",
    "AlwaysOnTop", "ConfirmExit", "LogServerWindow", "Wordwrap", "HackerMode",
    "TimeMask", "PluginPath", "LogPath", "QuoteMask", "SocksHost", "SocksUser", "SocksPass", "Highlight", "Ignore",
    kStepNickname,
    "Email", "RealName", "QuitMessage", "AutoNick", "AutoawayMsg",
    "FName", "FStyle", "Maximized", "Width", "Height", "Left", "Top", "FSize",
    "HighlightType", "UsersWidth", "SoundVolume", "ForeColor", "BackColor", "Encoding", "Opacity", "PingTime",
    "AutoawayTime", "HintDelay", "DefaultPort", "PacketSize", "FCharset", "Pass",
    kStepLanguage,
    "ColorSchemeCount", "ColorSchemeActive",
    "LastBots", "LastInterface",
    kStepSchemes, kStepSounds, kStepServers, kStepChannels, kStepPerform,
};
// clang-format on

const std::array<bool S::*, 4> kPopupTiming = {&S::PopupNever, &S::PopupAlways, &S::PopupTrayOnly,
                                               &S::PopupNoFocus};
// The order of members in both arrays is a rule, not a layout: ResolveGroup lets the last true
// member win, so moving one changes which choice survives a file with several set.
const std::array<bool S::*, 4> kPopupWindows = {&S::PopupAll, &S::PopupActive, &S::PopupInactive,
                                                &S::PopupPrivateOnly};

// Makes the four flags of a group exclusive. With PopupNever and PopupTrayOnly both true, chosen
// ends as 2 and only PopupTrayOnly stays set.
void ResolveGroup(TSettings& s, const std::array<bool S::*, 4>& group) {
    // Stays -1 when no flag is true; no index equals it, so the second loop then leaves all four
    // false.
    int chosen = -1;
    for (int i = 0; i < 4; ++i)
        if (s.*group[static_cast<size_t>(i)])
            chosen = i;
    // A separate pass, because the winner is known only after all four flags have been looked at.
    for (int i = 0; i < 4; ++i)
        s.*group[static_cast<size_t>(i)] = i == chosen;
}

// Precondition: key is declared in the table. Callers must handle the "@" steps first, as those
// have no declaration to return.
const TSettingDecl& Decl(const std::string& key) {
    const TSettingDecl* d = FindSettingDecl(key);
    // The orders above name only declared keys; the tests hold them to that.
    Q_ASSERT(d);
    return *d;
}

// Compares the text of the key, not the pointer, because order holds std::string elements.
bool Named(const std::vector<std::string>& order, const char* key) {
    return std::find(order.begin(), order.end(), key) != order.end();
}

// Keys the orders above do not name (a key declared later) are read and written after them, in
// table order, so a new key needs only its declaration.
std::vector<const TSettingDecl*> UnorderedKeys(const std::vector<std::string>& order,
                                               std::initializer_list<const char*> writtenBySteps = {}) {
    // Holds pointers into the static declaration table, so they stay valid after this function
    // returns.
    std::vector<const TSettingDecl*> out;
    for (const TSettingDecl& d : SettingDecls()) {
        bool bySteps = false;
        // A key written by an "@" step does not appear in the order under its own name.
        // "@Nickname" writes "Nickname", for example, so the caller has to list such keys here or
        // they would be written twice.
        for (const char* k : writtenBySteps)
            bySteps = bySteps || std::string(k) == d.key;
        if (!bySteps && !Named(order, d.key))
            out.push_back(&d);
    }
    return out;
}

// Sets one field in four stages: default, value from the file or vault, range rule, then rules
// that need other values. Each stage works on what the one before left in the record.
void ReadKey(TIniFile& ini, TSettings& s, const TSettingDecl& d, TPasswordVault& vault) {
    // The default must be in the field first, because the reads below pass the field's current
    // value as their fallback for a missing key.
    ApplyDefault(d, s);
    const std::string key = d.key;
    // The declaration holds a pointer to a member, and get_if returns a pointer to that; hence *f
    // is the member and s.*(*f) the field in this record.
    if (auto f = std::get_if<bool S::*>(&d.field)) {
        s.*(*f) = ini.ReadBool(d.section, key, s.*(*f));
    } else if (auto f = std::get_if<int S::*>(&d.field)) {
        s.*(*f) = ini.ReadInteger(d.section, key, s.*(*f));
    } else if (auto f = std::get_if<std::string S::*>(&d.field)) {
        // The vault's result replaces the default unconditionally. It may be empty while reads are
        // deferred, and TSettingsStore::Load then fills the field later.
        if (d.Has(TSettingFlag::Secret)) {
            s.*(*f) = vault.ReadPassword(ini, key);
        } else {
            std::string v = ini.ReadString(d.section, key, s.*(*f));
            // With EmptyIsDefault an empty value in the file counts as missing: an empty
            // QuitMessage leaves the default message in place. Other texts may be emptied on
            // purpose, so for them the empty value is stored.
            if (!(v.empty() && d.Has(TSettingFlag::EmptyIsDefault)))
                s.*(*f) = v;
        }
    }
    // Runs before the rules below. ColorSchemeActive is checked against ColorSchemeCount, so the
    // count must already be read and corrected; the load order places it just before.
    ApplyRangeRule(d, s);
    // Rules that depend on other values or on the file system.
    if (key == "ColorSchemeActive" && (s.ColorSchemeActive < 0 || s.ColorSchemeActive >= s.ColorSchemeCount))
        s.ColorSchemeActive = 0;
    else if (key == "FCharset")
        s.FCharset &= 0xFF; // a font character set is one byte
    else if (key == "PluginPath")
        s.PluginPath = NormalizePluginPath(s.PluginPath);
    else if (key == "LogPath")
        s.LogPath = NormalizeDirectorySetting(s.LogPath, false);
}

// The counterpart of ReadKey, but without its corrections: numbers and most texts go out exactly
// as the record holds them.
void WriteKey(TIniFile& ini, const TSettings& s, const TSettingDecl& d, TPasswordVault& vault) {
    const std::string key = d.key;
    if (auto f = std::get_if<bool S::*>(&d.field))
        ini.WriteBool(d.section, key, s.*(*f));
    else if (auto f = std::get_if<int S::*>(&d.field))
        ini.WriteInteger(d.section, key, s.*(*f));
    else if (auto f = std::get_if<std::string S::*>(&d.field)) {
        // A secret goes to the vault instead of being written here as plain text; the vault gets
        // the ini object as well.
        if (d.Has(TSettingFlag::Secret))
            vault.WritePassword(ini, key, s.*(*f));
        else if (key == "FStyle") // as the view's font has it: a text it could not read is plain
            ini.WriteString(d.section, key, FontStyleToText(TextToFontStyle(s.FStyle)));
        else
            ini.WriteString(d.section, key, s.*(*f));
    }
}

// Reads the numbered keys from 1 to count and closes the gaps left by empty ones. With count 3 and
// an empty Server2 the result is (Server1, Server3), so it can be shorter than count.
std::vector<std::string> ReadEntries(const TIniFile& ini, const char* section, const std::string& prefix,
                                     int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) {
        std::string v = ini.ReadString(section, prefix + std::to_string(i), "");
        if (!v.empty())
            out.push_back(v);
    }
    return out;
}

// Entries 1..N, then empty values up to the stored count: when empty entries were skipped at load,
// the count still covers the old keys, and reading them again would repeat the last entries.
// Keys above the count stay as they are; the count keeps them from being read.
void WriteEntries(TIniFile& ini, const char* section, const std::string& prefix,
                  const std::vector<std::string>& entries, int storedCount) {
    // With entries (a, c) and a stored count of 3, keys 1 and 2 become a and c, and key 3 is
    // blanked.
    int n = static_cast<int>(entries.size());
    for (int i = 0; i < n; ++i)
        ini.WriteString(section, prefix + std::to_string(i + 1), entries[static_cast<size_t>(i)]);
    // Only keys that already exist are blanked, so a count larger than the list does not fill the
    // file with empty entries.
    for (int i = n + 1; i <= storedCount; ++i)
        if (ini.HasKey(section, prefix + std::to_string(i)))
            ini.WriteString(section, prefix + std::to_string(i), "");
}

// Needs ServerCount, ActiveServer, ChannelCount and ActiveChannel to be in the record already. A
// count below 1 means there is no stored list, and one built-in entry is used with count and index
// set to match.
void ReadServersAndChannels(const TIniFile& ini, TSettings& s) {
    if (s.ServerCount < 1) {
        s.Servers = {"localhost:6667"};
        s.ActiveServer = 0;
        s.ServerCount = 1;
    } else {
        // ServerCount keeps its stored value even if empty entries are dropped here; WriteEntries
        // relies on it to reach the old keys when saving.
        s.Servers = ReadEntries(ini, kSectionServers, "Server", s.ServerCount);
        if (s.Servers.empty())
            s.Servers = {"localhost:6667"}; // every entry was empty: the server window still needs a name
    }
    // An index beyond the list (only a hand-edited file has one) falls back to the first entry.
    if (s.ActiveServer < 0 || s.ActiveServer >= static_cast<int>(s.Servers.size()))
        s.ActiveServer = 0;
    if (s.ChannelCount < 1) {
        s.Channels = {"#general"};
        s.ActiveChannel = 0;
        s.ChannelCount = 1;
    } else {
        s.Channels = ReadEntries(ini, kSectionChannels, "Channel", s.ChannelCount);
    }
}

// Scheme n comes from section "Colors" plus n, and each missing slot takes its own default. The
// list therefore has exactly ColorSchemeCount schemes, at least one because the range rule keeps
// the count within 1 to 50.
void ReadColorSchemes(const TIniFile& ini, TSettings& s) {
    s.ColorSchemes.clear();
    for (int n = 1; n <= s.ColorSchemeCount; ++n) {
        std::string section = "Colors" + std::to_string(n);
        TColorIdx c;
        for (size_t slot = 0; slot < c.size(); ++slot)
            c[slot] = ini.ReadString(section, kColorSlots[slot].key, kColorSlots[slot].defaultValue);
        s.ColorSchemes.push_back(c);
    }
}

void WriteColorSchemes(TIniFile& ini, const TSettings& s) {
    // The smaller of count and list size is the limit, so a count above the list's size cannot
    // index past its end.
    int n = std::min<int>(s.ColorSchemeCount, static_cast<int>(s.ColorSchemes.size()));
    for (int i = 0; i < n; ++i) {
        std::string section = "Colors" + std::to_string(i + 1);
        for (size_t slot = 0; slot < kColorSlots.size(); ++slot)
            ini.WriteString(section, kColorSlots[slot].key, s.ColorSchemes[static_cast<size_t>(i)][slot]);
    }
}

// Accepts both letter cases although PerformToHex writes upper case only; -1 marks a character
// that is not a digit, which PerformFromHex tests for.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QString DefaultSettingsFilePath() {
    return SettingsDirectory() + "/quorvel.ini";
}

QString ChooseSettingsFilePath(const QStringList& args) {
    // An empty first argument counts as no argument; otherwise the candidate would be a file named
    // just ".ini".
    if (args.isEmpty() || args.first().isEmpty())
        return DefaultSettingsFilePath();
    QString arg = args.first();
    QFileInfo info(arg);
    // Either kind of slash marks a directory part, and such an argument is not moved into the home
    // directory.
    bool hasDirectory = arg.contains('/') || arg.contains('\\');
    // The extension is what follows the last "." of the file name part.
    QString base = arg;
    // The dot is searched in the file name only, so a dot in a directory name is not taken for an
    // extension: "/data/my.d/work" keeps its full text.
    QString name = info.fileName();
    int dot = name.lastIndexOf('.');
    // Chops from the last dot to the end. For "a.b.cfg" the size is 7 and the dot is at 3, so four
    // characters go and "a.b" remains.
    if (dot >= 0)
        base.chop(name.size() - dot);
    // A bare name is looked for where it will be used, in the home directory.
    QString candidate = hasDirectory ? base + ".ini" : SettingsDirectory() + "/" + base + ".ini";
    // A directory with the candidate's name fails this test as well, and the default file is used.
    if (!QFileInfo(candidate).isFile())
        return DefaultSettingsFilePath();
    // An absolute path keeps pointing at the same file if the current directory changes between
    // loading and saving.
    return QFileInfo(candidate).absoluteFilePath();
}

// Opens the file just for this key, without filling a record. The fallback true repeats the
// default in the declaration table, so the two have to change together.
bool ReadOneInstance(const QString& settingsPath) {
    return TIniFile(settingsPath).ReadBool(kSectionMain, "OneInstance", true);
}

// Reads the file afresh, changes one key and saves it, so unsaved changes in the running record
// are not written along with it.
bool WriteOneInstance(const QString& settingsPath, bool value, QString* error) {
    TIniFile ini(settingsPath);
    ini.WriteBool(kSectionMain, "OneInstance", value);
    return ini.Save(error);
}

std::string PerformToHex(const std::vector<std::string>& lines) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Takes an unsigned byte because the shift and mask are used as indexes: a negative char would
    // give a negative index for b >> 4. Byte 0x6A gives '6', then 'A'.
    auto put = [&](unsigned char b) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    };
    for (const auto& l : lines) {
        for (unsigned char b : l)
            put(b);
        // The line end follows every line, including the last and empty ones, so an empty line is
        // kept as "0D0A". An empty list gives an empty text.
        put(13);
        put(10);
    }
    return out;
}

std::vector<std::string> PerformFromHex(const std::string& hex) {
    std::string bytes;
    // Testing i + 1 against the size, rather than i against size - 1, avoids unsigned wrap-around
    // for an empty text. A bad pair still uses up both characters, which keeps later pairs
    // aligned: "41ZZ42" gives "AB".
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi >= 0 && lo >= 0)
            bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    // Data written by older versions holds Windows-1251 bytes.
    bytes = Utf8OrCp1251(bytes);
    std::vector<std::string> lines;
    std::string cur;
    // The bytes "a", CR, LF, "b", CR, LF give (a, b): each break closes the current line, and
    // nothing is left over after the last one. Two breaks in a row give an empty line.
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            // Skips the LF of a CR LF pair; without this each pair would add an extra empty line.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            cur.push_back(c);
        }
    }
    // Keeps a last line that has no line break after it.
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

std::string HotChannelsToText(const std::vector<int>& indexes) {
    std::string out;
    for (int i : indexes)
        out += std::to_string(i) + ",";
    // Each index was followed by a comma, so the final one is removed; for an empty list there is
    // nothing to remove and pop_back must not run.
    if (!out.empty())
        out.pop_back();
    return out;
}

// Valid pieces keep their order and duplicates stay. With channelCount 5, "0, 3,7" gives (0, 3):
// the space is trimmed, and 7 is dropped as out of range.
std::vector<int> HotChannelsFromText(const std::string& text, int channelCount) {
    std::vector<int> out;
    if (text.empty())
        return out;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string piece =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Has no initial value; the condition below reads it only after TryStrToInt has returned
        // true.
        int v;
        if (TryStrToInt(Trim(piece), v) && v >= 0 && v < channelCount)
            out.push_back(v);
        // Tested after the piece is handled, so the text behind the last comma is included.
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

// Each letter counts only at its own position and in upper case, so "[b...]" and "[.B..]" both
// give no style. The brackets themselves are not checked.
TFontStyle TextToFontStyle(const std::string& text) {
    TFontStyle st;
    if (text.size() != 6)
        return st;
    st.Bold = text[1] == 'B';
    st.Italic = text[2] == 'I';
    st.Underline = text[3] == 'U';
    st.StrikeOut = text[4] == 'S';
    return st;
}

// The result is always six characters long, the length TextToFontStyle demands, so a style
// survives being written and read back.
std::string FontStyleToText(const TFontStyle& style) {
    std::string t = "[....]";
    if (style.Bold)
        t[1] = 'B';
    if (style.Italic)
        t[2] = 'I';
    if (style.Underline)
        t[3] = 'U';
    if (style.StrikeOut)
        t[4] = 'S';
    return t;
}

// The groups share no flag, so resolving one never affects the other. LoadSettings does the same
// work group by group, right after each group's keys are read.
void ResolvePopupGroups(TSettings& s) {
    ResolveGroup(s, kPopupTiming);
    ResolveGroup(s, kPopupWindows);
}

// Walks kLoadOrder once; a name that matches none of the steps is taken as a declared key.
void LoadSettings(TSettings& s, const QString& settingsPath, TPasswordVault& vault) {
    TIniFile ini(settingsPath);
    for (const std::string& step : kLoadOrder) {
        if (step == kStepServersAndChannels) {
            ReadServersAndChannels(ini, s);
        } else if (step == kStepHotChannels) {
            // Indexes are checked against the channel list just loaded, not against ChannelCount,
            // because empty entries may have made the list shorter.
            s.HotChannels = HotChannelsFromText(ini.ReadString(kSectionChannels, "HotChannels", ""),
                                                static_cast<int>(s.Channels.size()));
        } else if (step == kStepPerform) {
            std::string data = ini.ReadString(kSectionAutoexec, "Data", "");
            // With no stored data the record's perform lines are left as they were, not cleared.
            if (!data.empty())
                s.Perform = PerformFromHex(data);
        } else if (step == kStepColorSchemes) {
            ReadColorSchemes(ini, s);
        } else if (step == kStepSounds) {
            for (int i = 0; i < kSoundEventCount; ++i)
                s.SoundFiles[static_cast<size_t>(i)] =
                    ini.ReadString(kSectionSounds, "Event" + std::to_string(i + 1), "");
        } else if (step == kStepPopupTiming) {
            ResolveGroup(s, kPopupTiming);
        } else if (step == kStepPopupWindows) {
            ResolveGroup(s, kPopupWindows);
        } else if (step == kStepLastPlugins || step == kStepHighlightWords || step == kStepIgnoreMasks) {
            // One rebuild serves all three steps, which are placed directly after the texts
            // LastBots, Highlight and Ignore.
            s.RebuildDerivedLists();
        } else if (step == kStepActiveColors) {
            // The index is valid here: ReadKey has forced it into 0 to ColorSchemeCount - 1, and
            // the scheme step has loaded that many schemes, so at() does not throw.
            s.ActiveColors = s.ColorSchemes.at(static_cast<size_t>(s.ColorSchemeActive));
        } else {
            ReadKey(ini, s, Decl(step), vault);
        }
    }
    for (const TSettingDecl* d : UnorderedKeys(kLoadOrder))
        ReadKey(ini, s, *d, vault);
}

bool SaveSettings(const TSettings& s, const QString& settingsPath, TPasswordVault& vault,
                  const TSaveContext& ctx, QString* error) {
    // Starts from the file's present content, so that keys this function does not write are kept.
    TIniFile ini(settingsPath);
    for (const std::string& step : kSaveOrder) {
        if (step == kStepNickname) {
            // While away, Nickname may hold the away form. With nickBeforeAway "Bob" and Nickname
            // "Bob_away", "Bob" is stored, so the away name does not become the permanent one.
            bool useBefore = ctx.away && !ctx.nickBeforeAway.empty();
            ini.WriteString(kSectionMain, "Nickname", useBefore ? ctx.nickBeforeAway : s.Nickname);
        } else if (step == kStepLanguage) {
            // Without a chosen language the key is not touched, and a value already in the file
            // remains.
            if (ctx.languageChosen)
                ini.WriteString(kSectionMain, "Language", s.Language);
        } else if (step == kStepSchemes) {
            WriteColorSchemes(ini, s);
        } else if (step == kStepSounds) {
            for (int i = 0; i < kSoundEventCount; ++i)
                ini.WriteString(kSectionSounds, "Event" + std::to_string(i + 1),
                                s.SoundFiles[static_cast<size_t>(i)]);
        } else if (step == kStepServers) {
            ini.WriteInteger(kSectionServers, "ServerCount", s.ServerCount);
            ini.WriteInteger(kSectionServers, "ActiveServer", s.ActiveServer);
            // The written count is also the limit for blanking, so every key the count covers is
            // either a current entry or empty.
            WriteEntries(ini, kSectionServers, "Server", s.Servers, s.ServerCount);
        } else if (step == kStepChannels) {
            ini.WriteString(kSectionChannels, "HotChannels", HotChannelsToText(s.HotChannels));
            ini.WriteInteger(kSectionChannels, "ChannelCount", s.ChannelCount);
            ini.WriteInteger(kSectionChannels, "ActiveChannel", s.ActiveChannel);
            WriteEntries(ini, kSectionChannels, "Channel", s.Channels, s.ChannelCount);
        } else if (step == kStepPerform) {
            ini.WriteString(kSectionAutoexec, "Data", PerformToHex(s.Perform));
        } else {
            WriteKey(ini, s, Decl(step), vault);
        }
    }
    // The listed keys were already written by their own steps. Writing them again here would
    // replace the nickname kept from before away with the current one, and would store Language
    // even when none was chosen.
    for (const TSettingDecl* d : UnorderedKeys(kSaveOrder, {"Nickname", "Language", "ServerCount",
                                                            "ActiveServer", "ChannelCount", "ActiveChannel"}))
        if (!d->Has(TSettingFlag::NeverWritten))
            WriteKey(ini, s, *d, vault);
    // The changes above are made on the ini object; this call stores them, and its result tells
    // the caller whether that worked.
    return ini.Save(error);
}

const std::vector<std::string>& SettingsLoadOrder() {
    return kLoadOrder;
}
const std::vector<std::string>& SettingsSaveOrder() {
    return kSaveOrder;
}
