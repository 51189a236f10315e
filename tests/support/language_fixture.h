#pragma once
// Language files for tests: a private home directory and files written from section tables.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>

// section -> (key -> value); keys are written as given, so a test can leave one out or add "Count".
using TLanguageSections = std::map<std::string, std::map<std::string, std::string>>;

// The section sizes of a complete file.
inline const std::map<std::string, int>& LanguageSectionSizes() {
    static const std::map<std::string, int> sizes = {
        {"Main", 73},  {"NamePopup", 23},   {"ChannelPopup", 5}, {"Text", 16},
        {"Hints", 30}, {"Cmd", 22},         {"Options", 115},    {"Multiline", 11},
        {"Colors", 3}, {"SendReceive", 17}, {"Other", 3}};
    return sizes;
}

// The text a complete test translation holds for an entry: "<tag> <section> <k>".
inline std::string TranslatedText(const std::string& tag, const std::string& section, int k) {
    return tag + " " + section + " " + std::to_string(k);
}

// Every section full, each entry TranslatedText(tag, ...), with "Count" set.
inline TLanguageSections CompleteLanguage(const std::string& tag) {
    TLanguageSections s;
    for (auto& [name, n] : LanguageSectionSizes()) {
        s[name]["Count"] = std::to_string(n);
        for (int k = 1; k <= n; ++k)
            s[name][std::to_string(k)] = TranslatedText(tag, name, k);
    }
    return s;
}

inline QByteArray LanguageFileText(const TLanguageSections& sections) {
    QByteArray out;
    for (auto& [name, keys] : sections) {
        out += "[" + QByteArray::fromStdString(name) + "]\r\n";
        for (auto& [k, v] : keys)
            out += QByteArray::fromStdString(k) + "=" + QByteArray::fromStdString(v) + "\r\n";
        out += "\r\n";
    }
    return out;
}

// Points QUORVEL_HOME at a fresh directory for the life of the object.
class TTempHome {
public:
    TTempHome() {
        m_old = qgetenv("QUORVEL_HOME");
        m_hadOld = qEnvironmentVariableIsSet("QUORVEL_HOME");
        qputenv("QUORVEL_HOME", m_dir.path().toUtf8());
    }
    ~TTempHome() {
        if (m_hadOld)
            qputenv("QUORVEL_HOME", m_old);
        else
            qunsetenv("QUORVEL_HOME");
    }
    QString Path() const { return m_dir.path(); }
    void Write(const QString& fileName, const QByteArray& bytes) const {
        QFile f(QDir(m_dir.path()).filePath(fileName));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    void WriteLanguage(const QString& fileName, const TLanguageSections& sections) const {
        Write(fileName, LanguageFileText(sections));
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld = false;
};
