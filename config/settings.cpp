/*
 * Builds the default settings record and holds the text rules that turn stored values into usable
 * ones. The constructor fills the single values from the declaration table and then sets the lists
 * by hand. RebuildDerivedLists has to run again after Highlight, Ignore or LastBots changes, since
 * the split lists are separate copies. The free functions work on their arguments alone, except
 * NormalizeDirectorySetting, which may create a directory.
 */
#include "config/settings.h"

#include "config/home_dir.h"
#include "config/settings_table.h"
#include "text/text_codec.h"
#include "text/text_util.h"

#include <QDir>
#include <QFileInfo>

// Positions must match the ColorSlot enum: DefaultColorScheme copies entry i to slot i, so a moved
// row would give its default to another slot.
const std::array<TColorSlotInfo, 20> kColorSlots = {{
    {"ColorIndex1", "", "01"},
    {"ColorIndex2", "Text", "11"},
    {"ColorIndex3", "OtherText", "09"},
    {"ColorIndex4", "Action", "00"},
    {"ColorIndex5", "CTCP", "15"},
    {"ColorIndex6", "Invite", "00"},
    {"ColorIndex7", "Join", "00"},
    {"ColorIndex8", "Kick", "00"},
    {"ColorIndex9", "Mode", "00"},
    {"ColorIndex10", "Nick", "00"},
    {"ColorIndex11", "Notice", "08"},
    {"ColorIndex12", "Part", "00"},
    {"ColorIndex13", "Quit", "00"},
    {"ColorIndex14", "Topic", "00"},
    {"ColorIndex15", "Highlight", "07"},
    {"ColorIndex16", "000-199-Code", "00"},
    {"ColorIndex17", "200-299-Code", "09"},
    {"ColorIndex18", "300-399-Code", "13"},
    {"ColorIndex19", ">400-Code", "04"},
    {"Name", "", "Quorvel"},
}};

// Indexed by SoundEvent, so the order here must follow that enum.
const std::array<const char*, kSoundEventCount> kSoundEventNames = {
    "Channel message", "Private message", "Highlight",        "Notice event",     "Window flashing",
    "Join event",      "Nick event",      "Mode event",       "Quit event",       "Part event",
    "Kick event",      "Topic event",     "Invite event",     "CTCP request",     "CTCP SOUND request",
    "Ping? Pong!",     "Connect event",   "Disconnect event", "DCC SEND request", "Ignored message",
};

TColorIdx DefaultColorScheme() {
    TColorIdx c;
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = kColorSlots[i].defaultValue;
    return c;
}

std::string DefaultQuitMessage() {
    return std::string(kProgramTitle) + " " + kMakerAddress;
}

TSettings::TSettings() {
    // Runs before the lists are set: afterwards it would put the counts back to 0 while the
    // vectors hold one entry.
    for (const auto& d : SettingDecls())
        ApplyDefault(d, *this);
    // The file's count keys default to 0, which the loader turns into one default entry; a fresh
    // record starts with that entry already in place.
    Servers = {"localhost:6667"};
    ServerCount = 1;
    Channels = {"#general"};
    ChannelCount = 1;
    ColorSchemes = {DefaultColorScheme()};
    // A copy, not a reference: later changes to ColorSchemes[0] do not reach ActiveColors.
    ActiveColors = ColorSchemes[0];
    for (int i = 0; i < kSoundEventCount; ++i)
        SoundEventNames[i] = kSoundEventNames[i];
}

std::string TSettings::ActiveServerEntry() const {
    // Tested first because the out-of-range case below falls back to Servers[0], which needs at
    // least one entry.
    if (Servers.empty())
        return "localhost:6667";
    if (ActiveServer < 0 || ActiveServer >= static_cast<int>(Servers.size()))
        return Servers[0];
    return Servers[ActiveServer];
}

void TSettings::RebuildDerivedLists() {
    HighlightWords = SplitSettingList(Highlight);
    IgnoreMasks = SplitSettingList(Ignore);
    // The loop below appends, so without this a second call would list the plugins twice.
    LastPlugins.clear();
    if (!LastBots.empty()) {
        std::string rest = LastBots;
        size_t p;
        while ((p = rest.find(',')) != std::string::npos) {
            LastPlugins.push_back(rest.substr(0, p));
            rest.erase(0, p + 1);
        }
        LastPlugins.push_back(Trim(rest));
    }
}

std::vector<std::string> SplitSettingList(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty())
        return out;
    std::string rest = text;
    size_t p;
    while ((p = rest.find(',')) != std::string::npos) {
        out.push_back(Trim(rest.substr(0, p)));
        rest.erase(0, p + 1);
    }
    // The text after the last comma is added even when empty, so two commas always give three
    // entries: "a,,b" becomes "a", "", "b".
    out.push_back(Trim(rest));
    return out;
}

std::string NormalizeServerAddress(const std::string& text) {
    if (text.empty())
        return {};
    std::string t = Trim(text);
    size_t colon = t.find(':');
    if (colon == std::string::npos)
        return t + ":6667";
    int port;
    // Everything after the first ":" must be a number, so "host:66x" and "host:0" both give an
    // empty string.
    if (!TryStrToInt(t.substr(colon + 1), port) || port == 0)
        return {};
    return t;
}

std::string ServerWindowName(const TSettings& s) {
    std::string entry = s.ActiveServerEntry();
    size_t colon = entry.find(':');
    // An entry without ":" has no host part by the rule; fall back to the whole entry so the
    // server window always has a name.
    return colon == std::string::npos ? entry : entry.substr(0, colon);
}

std::string DirectorySettingText(const std::string& value, bool stripDots) {
    std::string v = Trim(value);
    // Strips a mixed run of endings in one pass: "logs./" becomes "logs" with stripDots and
    // "logs." without it. No separator is left at the end, so the one added at the return is the
    // only one.
    while (!v.empty() && (v.back() == '\\' || v.back() == '/' || (stripDots && v.back() == '.')))
        v.pop_back();
    if (v.empty())
        return {};
    for (char& c : v)
        if (!KeepsInFileName(static_cast<unsigned char>(c)))
            c = '_';
    // Each "\" is a level below the home directory. A leading "\" names no level (here it would
    // make the path absolute) and ".." would climb out of the home directory: both are made harmless.
    while (!v.empty() && v.front() == '\\')
        v.erase(0, 1);
    if (v.empty())
        return {};
    std::string rebuilt;
    size_t start = 0;
    // Copies the path level by level and replaces only a level that is exactly "..". If
    // KeepsInFileName lets these characters through, "a\..\b" becomes "a\__\b" here, and the
    // return adds the last "\".
    while (start <= v.size()) {
        size_t sep = v.find('\\', start);
        std::string level = v.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        if (level == "..")
            level = "__";
        rebuilt += level;
        if (sep == std::string::npos)
            break;
        rebuilt += '\\';
        start = sep + 1;
    }
    return rebuilt + "\\";
}

std::string NormalizeDirectorySetting(const std::string& value, bool stripDots) {
    std::string v = DirectorySettingText(value, stripDots);
    if (v.empty())
        return {};
    QString dir = HomePath(ToQt(v));
    // An existing directory is accepted as it is. mkdir makes only the last level, so "a\b\" gives
    // an empty string when "a" does not exist, as does a plain file already using the name.
    if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
        return {};
    return v;
}

std::string NormalizePluginPath(const std::string& value) {
    return NormalizeDirectorySetting(value, true);
}
