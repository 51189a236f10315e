#include "config/language.h"

#include "config/home_dir.h"
#include "text/text_codec.h"
#include "text/text_util.h"
#include "text/utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr size_t kMaxValueLength = 2047;

const char* const kCmdTexts[] = {
    "Command processor",
    "OK",
    "Cancel",
    "Enter the name of the channel you would like to join",
    "To leave a channel, specify its name",
    "Channel list with their topics",
    "Change channel topic",
    "Change user's nickname",
    "Kick user from specified channel",
    "Invite user to +i channel",
    "Notice user. It's like a private message w/o reply",
    "Specify away message. Leave blank to set away off",
    "Show list of users on specified channel",
    "Who is that ugly guy :)",
    "Change channel or user MODE",
    "Quits the current session",
    "CTCP FINGER",
    "CTCP PING",
    "CTCP TIME",
    "CTCP VERSION",
    "CTCP CLIENTINFO",
    "CTCP SOUND",
};
const char* const kOtherTexts[] = {"Server:port", "Channel/Nick"};

int SectionIndex(std::string_view name) {
    // Callers spell the names as the table does; the case-insensitive pass is the fallback.
    for (int i = 0; i < kLanguageSectionCount; ++i)
        if (name == kLanguageSections[i])
            return i;
    for (int i = 0; i < kLanguageSectionCount; ++i)
        if (SameText(name, kLanguageSections[i]))
            return i;
    return -1;
}

// A value as a profile reader returns it: trimmed, one pair of surrounding quotes removed, cut to
// 2047 characters. `  "Fichier"  ` -> `Fichier`.
std::string ProfileValue(std::string_view raw) {
    std::string v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    // Counted in characters; a cut never splits one.
    v = Utf8Limit(v, kMaxValueLength);
    return v;
}

// Splits INI text into sections of (upper-cased key -> value); the first section of a name and
// the first key of a name win, as with the private-profile functions. Lines outside any section,
// comments and lines without "=" are ignored.
//   "[Main]\r\nCount=2\r\n1 = &Fichier\r\n" -> {"MAIN": {"COUNT": "2", "1": "&Fichier"}}
std::map<std::string, std::map<std::string, std::string>> ParseIni(std::string_view text) {
    std::map<std::string, std::map<std::string, std::string>> out;
    std::map<std::string, std::string>* current = nullptr;
    bool currentIsFirst = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            if (close == std::string::npos)
                continue;
            std::string name = UpperCase(Trim(std::string_view(line).substr(1, close - 1)));
            currentIsFirst = out.find(name) == out.end();
            current = &out[name];
            continue;
        }
        if (!current || !currentIsFirst)
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = UpperCase(Trim(std::string_view(line).substr(0, eq)));
        if (key.empty())
            continue;
        current->emplace(key, ProfileValue(std::string_view(line).substr(eq + 1)));
    }
    return out;
}

// The home directory's file of that name, compared without regard to case as the desktop the
// language files come from does; the exact name wins.
QString FindHomeFile(const std::string& fileName) {
    QString name = QFileInfo(ToQt(fileName)).fileName(); // never leaves the home directory
    if (name.isEmpty())
        return {};
    QDir home(HomeDirectory());
    if (QFileInfo(home.filePath(name)).isFile())
        return home.filePath(name);
    const QStringList files =
        home.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return home.filePath(f);
    return {};
}

} // namespace

bool LanguageSectionsUsable(const int (&counts)[kLanguageSectionCount]) {
    // Every section but ChannelPopup and SendReceive must hold at least one entry.
    for (int i = 0; i < kLanguageSectionCount; ++i) {
        std::string_view name = kLanguageSections[i];
        if (name == "ChannelPopup" || name == "SendReceive")
            continue;
        if (counts[i] < 1)
            return false;
    }
    return true;
}

TLanguageTexts::TLanguageTexts() {
    TSection& cmd = m_sections[SectionIndex("Cmd")];
    cmd.count = static_cast<int>(std::size(kCmdTexts));
    for (int i = 0; i < cmd.count; ++i)
        cmd.entries[std::to_string(i + 1)] = kCmdTexts[i];
    TSection& other = m_sections[SectionIndex("Other")];
    other.count = static_cast<int>(std::size(kOtherTexts));
    for (int i = 0; i < other.count; ++i)
        other.entries[std::to_string(i + 1)] = kOtherTexts[i];
}

const TLanguageTexts::TSection* TLanguageTexts::Find(const std::string& section) const {
    int i = SectionIndex(section);
    return i < 0 ? nullptr : &m_sections[i];
}

std::string TLanguageTexts::Text(const std::string& section, int index, const std::string& builtin) const {
    const TSection* s = Find(section);
    if (!s || index < 1 || index > s->count)
        return builtin;
    auto it = s->entries.find(std::to_string(index));
    return it == s->entries.end() ? kMissingLanguageEntry : it->second;
}

int TLanguageTexts::Count(const std::string& section) const {
    const TSection* s = Find(section);
    return s ? s->count : 0;
}

bool TLanguageTexts::Has(const std::string& section, int index) const {
    const TSection* s = Find(section);
    return s && index >= 1 && index <= s->count;
}

bool TLanguageTexts::Usable() const {
    int counts[kLanguageSectionCount];
    for (int i = 0; i < kLanguageSectionCount; ++i)
        counts[i] = m_sections[i].count;
    return LanguageSectionsUsable(counts);
}

bool TLanguageTexts::LoadLanguageText(std::string_view bytes) {
    // Files written on Windows are often Windows-1251; anything that is all UTF-8 is taken as such.
    auto ini = ParseIni(FileTextToUtf8(bytes));
    for (int i = 0; i < kLanguageSectionCount; ++i) {
        TSection& s = m_sections[i];
        s = TSection{};
        auto sec = ini.find(UpperCase(kLanguageSections[i]));
        if (sec == ini.end())
            continue;
        auto count = sec->second.find("COUNT");
        int n = count == sec->second.end() ? 0 : StrToIntDef(count->second, 0);
        s.count = n < 0 ? 0 : n;
        for (auto& [key, value] : sec->second)
            if (key != "COUNT")
                s.entries.emplace(key, value);
    }
    return Usable();
}

bool TLanguageTexts::LoadLanguageFile(const std::string& fileName) {
    QString path = FindHomeFile(fileName);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        // A missing file reads as empty sections: refused, with the lists emptied.
        LoadLanguageText({});
        return false;
    }
    QByteArray data = f.readAll();
    return LoadLanguageText(std::string_view(data.constData(), static_cast<size_t>(data.size())));
}
