#pragma once
// A settings file of the Windows INI kind with private-profile semantics: section and key names
// match without regard to case, a value is the text after "=" trimmed, with one pair of enclosing
// quotes removed and cut at 2047 characters; writing a key replaces its line in place or adds it at
// the end of its section, so keys that are no longer written stay in the file. The file is read as
// UTF-8 when all of it is well-formed UTF-8, else as Windows-1251; it is always saved as UTF-8.
//
// Example file and what it yields:
//   [main]
//   nickname = "bob"      ReadString("Main", "Nickname") -> "bob"
//   PingTime=0x3C         ReadInteger("MAIN", "pingtime", 60) -> 60
//   Timestamp=yes         ReadBool("Main", "Timestamp", true) -> true (not a number: the default)
#include <QString>
#include <string>
#include <vector>

inline constexpr size_t kIniValueLimit = 2047;

class TIniFile {
public:
    // Reads the file into memory as UTF-8 text; a missing or unreadable file gives an empty one.
    explicit TIniFile(QString path);

    const QString& Path() const { return m_path; }
    bool Existed() const { return m_existed; }

    bool HasKey(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // Decimal, or hexadecimal after "0x"/"0X"; anything else gives the fallback.
    int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
    // Any integer other than 0 is true; a value that is not a number gives the fallback.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

    // The value is written as it is. A line break cannot be stored, so CR and LF become blanks.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    // Writes the whole text to a temporary file beside the target and renames it over the target,
    // so a failed write never leaves a truncated file. On failure returns false and sets *error.
    bool Save(QString* error = nullptr) const;

    // The raw text as it would be saved (for tests and diagnostics).
    std::string Text() const;

private:
    // Index of the section's header line, or -1.
    int FindSection(const std::string& section) const;
    // Index of the key's line inside the section that starts at header index, or -1.
    int FindKey(int header, const std::string& key) const;
    // One past the last line that belongs to the section (the next header or the end).
    int SectionEnd(int header) const;

    QString m_path;
    bool m_existed = false;
    std::vector<std::string> m_lines;
};
