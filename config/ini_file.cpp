/*
 * Keeps a settings file in memory as a list of text lines and answers reads and writes by
 * searching them, so comments, blank lines and unknown keys survive a save. The constructor loads
 * the file once; lookups go from FindSection to FindKey, and the typed reads and writes rest on
 * ReadString and WriteString. Writes change only the lines in memory until Save puts them on disk.
 */
#include "config/ini_file.h"

#include "text/text_codec.h"
#include "text/text_util.h"
#include "text/utf8.h"

#include <QFile>
#include <QSaveFile>

namespace {

// "[Main]" -> "Main"; returns false for a line that is not a section header.
bool SectionName(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    // Text after the first "]" is ignored, so "[ Main ] ; note" also names Main.
    size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// "  Nickname = bob " -> key "Nickname", value "bob"; returns false when the line has no "=".
bool KeyLine(const std::string& line, std::string& key, std::string* value) {
    // Splits at the first "=", so "a=b=c" has the value "b=c". The value is handed over with its
    // outer spaces, which CleanValue trims later.
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(line.substr(0, eq));
    if (value)
        *value = line.substr(eq + 1);
    return !key.empty();
}

// Trims first and then removes one pair of matching quotes, so spaces inside the quotes are kept.
// A lone quote character stays, and the length limit applies to the text without its quotes.
std::string CleanValue(const std::string& raw) {
    std::string v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.size() > kIniValueLimit)
        v = Utf8Limit(v, kIniValueLimit);
    return v;
}

} // namespace

TIniFile::TIniFile(QString path) : m_path(std::move(path)) {
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Set once the file opens, even if it is empty; a file that cannot be opened leaves the object
    // with no lines.
    m_existed = true;
    QByteArray all = f.readAll();
    // Saved files are UTF-8; a file that is not all UTF-8 is of the older Windows-1251 form, and
    // is saved as UTF-8 the next time.
    std::string text = FileTextToUtf8(std::string_view(all.constData(), static_cast<size_t>(all.size())));
    size_t start = 0;
    // A final line break adds no empty line: "a\nb\n" gives two lines, and Text writes the same
    // bytes back. Dropping the "\r" means that CRLF files are saved with plain line feeds.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(std::move(line));
        start = end + 1;
    }
}

// The first matching header wins, so keys under a repeated section of the same name are not found.
int TIniFile::FindSection(const std::string& section) const {
    std::string name;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (SectionName(m_lines[i], name) && SameText(name, section))
            return static_cast<int>(i);
    return -1;
}

// Returns the index just past the section, which is the next header or the number of lines.
int TIniFile::SectionEnd(int header) const {
    std::string name;
    size_t i = static_cast<size_t>(header) + 1;
    while (i < m_lines.size() && !SectionName(m_lines[i], name))
        ++i;
    return static_cast<int>(i);
}

// Needs a real header index; callers rule out -1 from FindSection first. If a key is repeated, its
// first line is the one read and replaced.
int TIniFile::FindKey(int header, const std::string& key) const {
    std::string k;
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (KeyLine(m_lines[static_cast<size_t>(i)], k, nullptr) && SameText(k, key))
            return i;
    return -1;
}

bool TIniFile::HasKey(const std::string& section, const std::string& key) const {
    int h = FindSection(section);
    return h >= 0 && FindKey(h, key) >= 0;
}

// The fallback stands for a missing section or key only; a key with nothing after "=" gives an
// empty string.
std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
    int h = FindSection(section);
    if (h < 0)
        return fallback;
    int k = FindKey(h, key);
    if (k < 0)
        return fallback;
    std::string name, raw;
    KeyLine(m_lines[static_cast<size_t>(k)], name, &raw);
    return CleanValue(raw);
}

// Unlike ReadString, an empty value gives the fallback here, as does one that is not a number.
int TIniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
    std::string v = ReadString(section, key, "");
    int n;
    // "$" is a Pascal hexadecimal prefix the number parser also knows; the file format has only "0x".
    if (v.empty() || v.find('$') != std::string::npos || !TryStrToInt(v, n))
        return fallback;
    return n;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    std::string v = value;
    // A line break inside a value would split it into two lines at the next load, and the second
    // could pass for a key or a section.
    for (char& c : v)
        if (c == '\r' || c == '\n')
            c = ' ';
    std::string line = key + "=" + v;
    int h = FindSection(section);
    if (h < 0) {
        m_lines.push_back("[" + section + "]");
        m_lines.push_back(line);
        return;
    }
    int k = FindKey(h, key);
    if (k >= 0) {
        // The whole line is replaced, including its old spacing, quotes and spelling of the key.
        m_lines[static_cast<size_t>(k)] = line;
        return;
    }
    // After the section's last non-blank line, so a blank line before the next section stays there.
    int end = SectionEnd(h);
    int at = end;
    // With a header at 0, a key at 1, a blank line at 2 and the next header at 3, "at" goes from 3
    // to 2 and the new key lands above the blank line. The bound h + 1 keeps it below its own
    // header.
    while (at > h + 1 && Trim(m_lines[static_cast<size_t>(at - 1)]).empty())
        --at;
    m_lines.insert(m_lines.begin() + at, line);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string TIniFile::Text() const {
    std::string out;
    for (const auto& l : m_lines) {
        out += l;
        out += "\n";
    }
    return out;
}

bool TIniFile::Save(QString* error) const {
    // The old file stays in place until commit succeeds, so a failure on the way does not leave
    // half-written settings.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    std::string text = Text();
    if (f.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        // The message is taken before cancelWriting, while it still describes the failed write.
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
