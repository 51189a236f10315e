#include "config/settings.h"

#include "config/text_util.h"

#include <QLocale>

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

const std::array<const char*, kSoundEventCount> kSoundEventNames = {
    "Channel message", "Private message", "Highlight",    "Notice event",       "Window flashing",
    "Join event",      "Nick event",      "Mode event",   "Quit event",         "Part event",
    "Kick event",      "Topic event",     "Invite event", "CTCP request",       "CTCP SOUND request",
    "Ping? Pong!",     "Connect event",   "Disconnect event", "DCC SEND request", "Ignored message",
};

TColorIdx DefaultColorScheme() {
    TColorIdx c;
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = kColorSlots[i].defaultValue;
    return c;
}

std::string DefaultQuitMessage() { return std::string(kProgramTitle) + " " + kMakerAddress; }

TSettings::TSettings() {
    QuitMessage = DefaultQuitMessage();
    ColorSchemes = {DefaultColorScheme()};
    ActiveColors = ColorSchemes[0];
    for (int i = 0; i < kSoundEventCount; ++i)
        SoundEventNames[i] = kSoundEventNames[i];
    if (QLocale::system().language() == QLocale::Russian)
        FCharset = 204;
}

std::string TSettings::ActiveServerEntry() const {
    if (Servers.empty())
        return "localhost:6667";
    if (ActiveServer < 0 || ActiveServer >= static_cast<int>(Servers.size()))
        return Servers[0];
    return Servers[ActiveServer];
}

void TSettings::RebuildDerivedLists() {
    HighlightWords = SplitSettingList(Highlight);
    IgnoreMasks = SplitSettingList(Ignore);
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
