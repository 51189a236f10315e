#pragma once
// Conversation logs: one slot per log file name, opened on the first line for it and kept open
// between lines, at most kMaxOpenLogs at a time. A file that cannot be opened or written stops
// only its own log, for the rest of the session, and is reported once; SaveLog stays as it is.
#include "text/text_util.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QFile;
class TChatWindows;
struct TSettings;

// One log slot. A closed slot keeps its place and is reused for the same name.
struct TLog {
    bool Open = false;
    std::string FileName; // sanitised, ".log" included, no directory
    std::unique_ptr<QFile> File;
    bool HeaderWritten = false; // this session: a reopen after the limit closed it adds none
    std::uint64_t LastWritten = 0;
};

// Open files beyond this close the least recently written one (it reopens on its next line).
inline constexpr int kMaxOpenLogs = 200;

// The stored form of a log directory setting: trimmed, trailing '/' and '\' removed, sanitised,
// one '\' appended; empty stays empty. " my logs/" -> "my_logs\".
std::string NormalizeLogPath(const std::string& path);
// "ddmmyyyy.log" of today, the name of the daily log.
std::string TodayLogName();
// "Log started: " + short date + ", " + long time.
std::string LogHeader();

class TLogFiles {
public:
    // The server window (tab 0) names the log closed when LogServerWindow is switched off.
    TLogFiles(TSettings& settings, const TChatWindows& windows);
    ~TLogFiles();

    // Slot index for the file name (".log" included), opening the file when needed; -1 when the
    // name is empty or the file cannot be opened (then that log stays off for the session).
    int OpenLog(const std::string& name);
    // Appends the text (which already ends with CR LF) as it is.
    void WriteLog(int slot, const std::string& line);
    // Closes the first slot whose name equals name, compared without regard to case, unsanitised.
    void CloseLog(const std::string& name);
    // Closes every open slot and forgets all slots.
    void CloseAllLogs();

    // Normalises LogPath and creates its directory (one level); on failure LogPath becomes empty.
    void ApplyLogPath();
    // What a confirmed options dialog closes, given the two flags as they were before it.
    void OptionsConfirmed(bool wasLogServerWindow, bool wasSeparateLogs);

    // The log directory with a trailing '/'.
    QString LogDirectory() const;
    // The file a "log" menu item opens for the caption (a window name or nickname + ".log").
    QString LogFilePath(const std::string& caption) const;
    // The rule for showing a "log" menu item: the file exists.
    bool LogFileExists(const std::string& caption) const;

    // The line for the server window about the logs that failed since the last call, if any.
    std::optional<std::string> TakeFailureReport();
    int OpenCount() const { return m_openCount; }

    int SlotCount() const { return static_cast<int>(m_logs.size()); }
    const TLog& Slot(int i) const { return m_logs[static_cast<size_t>(i)]; }

private:
    TSettings& m_settings;
    const TChatWindows& m_windows;
    std::vector<TLog> m_logs;
    std::unordered_map<std::string, int> m_byName; // UpperCase(FileName) -> slot
    std::set<std::string> m_failed;                // UpperCase(FileName) of logs off for the session
    std::vector<std::string> m_reports;            // failures not yet reported
    std::uint64_t m_writes = 0;
    int m_openCount = 0;

    void Fail(TLog& log, const QString& reason);
    void Close(TLog& log);
    void CloseLeastRecentlyWritten();
};
