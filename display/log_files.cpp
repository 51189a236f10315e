#include "display/log_files.h"

#include "config/home_dir.h"
#include "config/settings.h"
#include "display/chat_windows.h"
#include "text/text_codec.h"
#include "text/text_util.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

std::string NormalizeLogPath(const std::string& path) {
    return DirectorySettingText(path, false);
}

std::string TodayLogName() {
    return FromQt(QDate::currentDate().toString("ddMMyyyy")) + ".log";
}

std::string LogHeader() {
    QLocale locale = QLocale::system();
    // Qt's long time format ends in the time zone; the header shows hours, minutes and seconds.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove('t');
    timeFormat = timeFormat.trimmed();
    QString date = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    QString time = locale.toString(QTime::currentTime(), timeFormat);
    return "Log started: " + FromQt(date) + ", " + FromQt(time);
}

TLogFiles::TLogFiles(TSettings& settings, const TChatWindows& windows)
    : m_settings(settings), m_windows(windows) {}
TLogFiles::~TLogFiles() {
    CloseAllLogs();
}

QString TLogFiles::LogDirectory() const {
    QString dir = HomePath(ToQt(m_settings.LogPath));
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

// The sanitised name is appended as it is: a '\' it keeps is an ordinary character of the file
// name here, never a separator, so a window name cannot lead out of the log directory.
QString TLogFiles::LogFilePath(const std::string& caption) const {
    return LogDirectory() + ToQt(SanitizeFileName(caption));
}

bool TLogFiles::LogFileExists(const std::string& caption) const {
    if (caption.empty())
        return false;
    QFileInfo info(LogFilePath(caption));
    return info.exists() && info.isFile();
}

int TLogFiles::OpenLog(const std::string& name) {
    std::string fileName = SanitizeFileName(name);
    if (fileName.empty())
        return -1;
    std::string key = UpperCase(fileName);
    if (m_failed.count(key))
        return -1;
    int slot;
    auto it = m_byName.find(key);
    if (it != m_byName.end()) {
        slot = it->second;
        if (m_logs[static_cast<size_t>(slot)].Open)
            return slot;
    } else {
        slot = static_cast<int>(m_logs.size());
        m_logs.push_back(TLog{false, fileName, nullptr});
        m_byName.emplace(key, slot);
    }
    if (m_openCount >= kMaxOpenLogs)
        CloseLeastRecentlyWritten();
    TLog& log = m_logs[static_cast<size_t>(slot)];

    // Unbuffered: each line reaches the file system at once, so a reader of the log (or a crash)
    // sees every line shown so far; one append stays one write call.
    auto file = std::make_unique<QFile>(LogDirectory() + ToQt(log.FileName));
    bool existed = file->exists();
    bool ok = file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    if (ok && !log.HeaderWritten) {
        std::string header = LogHeader();
        std::string text;
        if (existed)
            text += "\r\n";
        text += header + "\r\n" + std::string(header.size(), '~') + "\r\n";
        ok = file->write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    }
    if (!ok) {
        Fail(log, file->errorString());
        return -1;
    }
    log.File = std::move(file);
    log.Open = true;
    log.HeaderWritten = true;
    log.LastWritten = ++m_writes;
    ++m_openCount;
    return slot;
}

void TLogFiles::WriteLog(int slot, const std::string& line) {
    if (slot < 0 || slot >= SlotCount())
        return;
    TLog& log = m_logs[static_cast<size_t>(slot)];
    if (!log.Open || !log.File)
        return;
    // The client's text is UTF-8, so the log is a UTF-8 file; the bytes go out as they are.
    log.LastWritten = ++m_writes;
    if (log.File->write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size()))
        Fail(log, log.File->errorString());
}

void TLogFiles::Fail(TLog& log, const QString& reason) {
    Close(log);
    if (!m_failed.insert(UpperCase(log.FileName)).second)
        return;
    m_reports.push_back("* Log " + log.FileName + " cannot be written (" + FromQt(reason) +
                        "): that window is not logged for the rest of this session.");
}

std::optional<std::string> TLogFiles::TakeFailureReport() {
    if (m_reports.empty())
        return std::nullopt;
    std::string text = m_reports.front();
    for (size_t i = 1; i < m_reports.size(); ++i)
        text += " " + m_reports[i];
    m_reports.clear();
    return text;
}

void TLogFiles::Close(TLog& log) {
    if (log.Open)
        --m_openCount;
    if (log.File)
        log.File->close();
    log.File.reset();
    log.Open = false;
}

void TLogFiles::CloseLeastRecentlyWritten() {
    TLog* oldest = nullptr;
    for (auto& log : m_logs)
        if (log.Open && (!oldest || log.LastWritten < oldest->LastWritten))
            oldest = &log;
    if (oldest)
        Close(*oldest); // keeps HeaderWritten: its reopen continues the same session's log
}

void TLogFiles::CloseLog(const std::string& name) {
    // Slots are found by their name as given: a name that sanitising changes finds nothing.
    auto it = m_byName.find(UpperCase(name));
    if (it == m_byName.end())
        return;
    TLog& log = m_logs[static_cast<size_t>(it->second)];
    Close(log);
    // Closed on purpose (its window went): the next open starts a new part with its header.
    log.HeaderWritten = false;
}

void TLogFiles::CloseAllLogs() {
    for (auto& log : m_logs)
        Close(log);
    m_logs.clear();
    m_byName.clear();
}

void TLogFiles::ApplyLogPath() {
    // The same rule the settings load applies: one level is created, else the home directory.
    TSettings& s = m_settings;
    s.LogPath = NormalizeDirectorySetting(s.LogPath, false);
}

void TLogFiles::OptionsConfirmed(bool wasLogServerWindow, bool wasSeparateLogs) {
    const TSettings& s = m_settings;
    if (!s.SaveLog) {
        CloseAllLogs();
        return;
    }
    if (wasLogServerWindow && !s.LogServerWindow && m_windows.Count() > 0)
        CloseLog(m_windows.At(0).WindowName + ".log");
    if (wasSeparateLogs && !s.SeparateLogs)
        CloseAllLogs();
    else if (!wasSeparateLogs && s.SeparateLogs)
        CloseLog(TodayLogName());
}
