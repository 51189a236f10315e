/*
 * Runs the chat logs against a real directory: names are sanitised, slots handed out, lines
 * written, and the bytes read back. LogHome gives each test that uses it its own client and
 * temporary home. OpenLog yields a slot number, or -1 on failure, and WriteLog takes that number;
 * a closed slot keeps its place until CloseAllLogs empties the table. A log can also be closed by
 * the open-file limit, with its window or after an options change, so OpenLog is asked for the
 * slot again before further lines are written.
 */
#include "display/log_files.h"
#include "display/window_manager.h"
#include "support/test_client.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A client whose home directory is a fresh temporary directory with the log directory "Logs\".
struct LogHome {
    // Declared before the client so that it is destroyed after it: the directory is still there
    // while the client shuts down.
    QTemporaryDir dir;
    TestClient t;
    LogHome() {
        // The home must be set before ApplyLogPath, which creates the log directory beneath it.
        // The client member is already constructed at this point.
        qputenv("QUORVEL_HOME", dir.path().toUtf8());
        t.client.Settings().SaveLog = true;
        Logs().ApplyLogPath();
    }
    // The variable belongs to the whole process; left set, it would point later tests at a deleted
    // directory.
    ~LogHome() { qunsetenv("QUORVEL_HOME"); }
    TLogFiles& Logs() { return t.client.Logs(); }
    QString Path(const QString& name) { return dir.path() + "/Logs/" + name; }
    std::string Read(const QString& name) {
        QFile f(Path(name));
        // Opened without the Text flag, so "\r\n" arrives unchanged and the tests can compare
        // exact bytes.
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }
};

// The header block as written at the opening of a log.
std::string HeaderBlock(const std::string& header) {
    // The tilde line is as long as the header: "abc" gives "abc\r\n~~~\r\n".
    return header + "\r\n" + std::string(header.size(), '~') + "\r\n";
}

} // namespace

TEST(LogHeader, NamesDateAndTime) {
    std::string h = LogHeader();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(h.rfind("Log started: ", 0), 0u);
    EXPECT_NE(h.find(", "), std::string::npos);
    EXPECT_EQ(h.find('\n'), std::string::npos);
}

// Lines are the client's UTF-8 text and land in the file byte for byte.
TEST(OpenLog, NewFileGetsHeaderTildeLineAndLinesAsGiven) {
    LogHome h;
    int slot = h.Logs().OpenLog("#chan.log");
    ASSERT_GE(slot, 0);
    h.Logs().WriteLog(slot, "[12:00] <bob> hi \xD0\xB0 \xC3\xBC \xF0\x9F\x98\x80\r\n");
    h.Logs().WriteLog(slot, "second\r\n");
    h.Logs().CloseLog("#chan.log");
    std::string text = h.Read("#chan.log");
    size_t end = text.find("\r\n");
    ASSERT_NE(end, std::string::npos);
    // The header holds the time of opening, so it is taken from the file; a second call of
    // LogHeader could already give a later time.
    std::string header = text.substr(0, end);
    EXPECT_EQ(header.rfind("Log started: ", 0), 0u);
    EXPECT_EQ(text,
              HeaderBlock(header) + "[12:00] <bob> hi \xD0\xB0 \xC3\xBC \xF0\x9F\x98\x80\r\nsecond\r\n");
}

TEST(OpenLog, ReopeningAppendsEmptyLineAndNewHeader) {
    LogHome h;
    QDir().mkpath(h.dir.path() + "/Logs");
    {
        // The inner block closes the file, so "old" is on disk before the log is opened for
        // appending.
        QFile f(h.Path("bob.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    int slot = h.Logs().OpenLog("bob.log");
    h.Logs().WriteLog(slot, "new\r\n");
    h.Logs().CloseAllLogs();
    std::string text = h.Read("bob.log");
    ASSERT_EQ(text.rfind("old\r\n\r\nLog started: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 5), "new\r\n");
}

TEST(OpenLog, SlotsAreFoundWithoutCaseAndReusedAfterClose) {
    LogHome h;
    int a = h.Logs().OpenLog("#Chan.log");
    // Asking for an open log under another spelling returns its slot and opens nothing new.
    EXPECT_EQ(h.Logs().OpenLog("#CHAN.LOG"), a);
    int b = h.Logs().OpenLog("bob.log");
    EXPECT_NE(a, b);
    h.Logs().CloseLog("#chan.log");
    EXPECT_FALSE(h.Logs().Slot(a).Open);
    EXPECT_EQ(h.Logs().OpenLog("#chan.log"), a);
    EXPECT_TRUE(h.Logs().Slot(a).Open);
    // A closed log keeps its slot, so its number stays valid and reopening adds no third one. The
    // stored name keeps the first spelling, "#Chan.log".
    EXPECT_EQ(h.Logs().SlotCount(), 2);
    EXPECT_EQ(h.Logs().Slot(a).FileName, "#Chan.log");
    h.Logs().CloseAllLogs();
    EXPECT_EQ(h.Logs().SlotCount(), 0);
    EXPECT_EQ(h.Logs().OpenLog(""), -1);
}

TEST(OpenLog, UnsanitisedNameKeepsItsLogOpenUntilCloseAll) {
    LogHome h;
    int slot = h.Logs().OpenLog("#a+b.log");
    EXPECT_EQ(h.Logs().Slot(slot).FileName, "#a_b.log");
    EXPECT_TRUE(QFileInfo::exists(h.Path("#a_b.log")));
    // The slot is stored under the sanitised name "#a_b.log", which the name given here does not
    // match, so nothing is closed. CloseAllLogs needs no name.
    h.Logs().CloseLog("#a+b.log");
    EXPECT_TRUE(h.Logs().Slot(slot).Open);
    h.Logs().CloseAllLogs();
    EXPECT_EQ(h.Logs().SlotCount(), 0);
}

TEST(OpenLog, AFailureStopsOnlyThatLogAndIsReportedOnce) {
    LogHome h;
    // A directory where the file should be: opening fails for every user, root included.
    ASSERT_TRUE(QDir().mkpath(h.Path("#busy.log")));
    EXPECT_EQ(h.Logs().OpenLog("#busy.log"), -1);
    EXPECT_TRUE(h.t.client.Settings().SaveLog);
    // The failed log takes a slot too, though never an open one; this is how a later attempt can
    // be recognised.
    ASSERT_EQ(h.Logs().SlotCount(), 1);
    EXPECT_FALSE(h.Logs().Slot(0).Open);
    h.Logs().WriteLog(0, "dropped\r\n"); // harmless
    // Taking the report also clears it, so a second call has nothing to return until another log
    // fails.
    auto report = h.Logs().TakeFailureReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("#busy.log"), std::string::npos) << *report;
    // Off for the session, even when it could be opened now; said once only.
    ASSERT_TRUE(QDir().rmdir(h.Path("#busy.log")));
    // The obstacle is gone, yet the answer stays -1 and no new report is made.
    EXPECT_EQ(h.Logs().OpenLog("#busy.log"), -1);
    EXPECT_FALSE(h.Logs().TakeFailureReport().has_value());
    // The others go on.
    int other = h.Logs().OpenLog("#fine.log");
    ASSERT_GE(other, 0);
    h.Logs().WriteLog(other, "kept\r\n");
    h.Logs().CloseAllLogs();
    EXPECT_NE(h.Read("#fine.log").find("kept\r\n"), std::string::npos);
}

TEST(OpenLog, FailuresNameTheirReason) {
    struct Case {
        const char* what;
        std::string name;
        bool full; // the file is /dev/full: it opens, and every write fails
        const char* reason;
    } cases[] = {
        {"name too long", "#" + std::string(300, 'c') + ".log", false, "too long"},
        {"disk full", "#full.log", true, "space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogHome h;
        QDir().mkpath(h.dir.path() + "/Logs");
        // The link gives /dev/full a log's name. Opening it works, but writing the header already
        // fails for lack of space, so OpenLog itself returns -1.
        if (c.full && !QFile::link("/dev/full", h.Path(QString::fromStdString(c.name))))
            GTEST_SKIP() << "no /dev/full";
        EXPECT_EQ(h.Logs().OpenLog(c.name), -1);
        auto report = h.Logs().TakeFailureReport();
        ASSERT_TRUE(report.has_value());
        EXPECT_NE(report->find(c.reason), std::string::npos) << *report;
        EXPECT_TRUE(h.t.client.Settings().SaveLog);
    }
}

TEST(OpenLog, MissingLogDirectoryKeepsSaveLog) {
    LogHome h;
    // The setting is changed without ApplyLogPath, so nobody creates the directory and the opening
    // fails. That must not switch logging off as a whole.
    h.t.client.Settings().LogPath = "nowhere\\";
    EXPECT_EQ(h.Logs().OpenLog("#c.log"), -1);
    EXPECT_TRUE(h.t.client.Settings().SaveLog);
    EXPECT_TRUE(h.Logs().TakeFailureReport().has_value());
}

TEST(OpenLog, AtMostTheLimitIsOpenAndAReopenAddsNoSecondHeader) {
    LogHome h;
    // The loop runs to the limit inclusive and so asks for one log more than may be open; the last
    // opening has to close one.
    for (int i = 0; i <= kMaxOpenLogs; ++i) {
        int slot = h.Logs().OpenLog("#c" + std::to_string(i) + ".log");
        ASSERT_GE(slot, 0);
        h.Logs().WriteLog(slot, "line " + std::to_string(i) + "\r\n");
    }
    EXPECT_EQ(h.Logs().OpenCount(), kMaxOpenLogs);
    // #c0 was written least recently and was closed; its next line reopens it.
    EXPECT_FALSE(h.Logs().Slot(0).Open);
    EXPECT_TRUE(h.Logs().Slot(1).Open);
    // The log gets its old slot 0 back. To make room, #c1 is closed, now the one written least
    // recently.
    int again = h.Logs().OpenLog("#c0.log");
    EXPECT_EQ(again, 0);
    h.Logs().WriteLog(again, "after\r\n");
    EXPECT_EQ(h.Logs().OpenCount(), kMaxOpenLogs);
    EXPECT_FALSE(h.Logs().Slot(1).Open);
    h.Logs().CloseAllLogs();
    const std::string text = h.Read("#c0.log");
    size_t headers = 0;
    for (size_t at = text.find("Log started: "); at != std::string::npos;
         at = text.find("Log started: ", at + 1))
        ++headers;
    // A log closed only to respect the limit continues without a new header, unlike one closed by
    // CloseLog or with its window.
    EXPECT_EQ(headers, 1u) << text;
    EXPECT_NE(text.find("line 0\r\nafter\r\n"), std::string::npos) << text;
}

TEST(OpenLog, AFailedLogIsReportedInTheServerWindow) {
    LogHome h;
    // With separate logs the channel's lines go to "#busy.log", where a directory is in the way.
    h.t.client.Settings().SeparateLogs = true;
    ASSERT_TRUE(QDir().mkpath(h.Path("#busy.log")));
    h.t.Receive(":bob!b@h PRIVMSG #busy :hi");
    h.t.Receive(":bob!b@h PRIVMSG #busy :again");
    // The report is awaited through the event loop; the second pass runs what the first may have
    // queued.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const std::string shown = h.t.ServerView()->Text();
    size_t first = shown.find("#busy.log cannot be written");
    EXPECT_NE(first, std::string::npos) << shown;
    // The search goes on one character after the first hit, so two failing lines must still give a
    // single message.
    EXPECT_EQ(shown.find("#busy.log cannot be written", first + 1), std::string::npos) << shown;
    EXPECT_TRUE(h.t.client.Settings().SaveLog);
}

TEST(OpenLog, HostileNamesStayInsideTheLogDirectory) {
    // '/' becomes '_', so "../x.log" turns into the plain name ".._x.log". The name with a zero
    // byte is built with its length, 9, because a plain literal would end at that byte.
    struct Case {
        std::string name;
        QString file;
    } cases[] = {
        {"../x.log", ".._x.log"},
        {"..\\..\\x.log", "..\\..\\x.log"}, // '\' is kept, but only as a character of the name
        {"con.log", "con.log"},
        {"a/b.log", "a_b.log"},
        {"\xFF\xFE\xFD.log", "___.log"}, // outside the kept range
        {std::string("nul\0x.log", 9), "nul_x.log"},
    };
    for (const auto& c : cases) {
        LogHome h;
        int slot = h.Logs().OpenLog(c.name);
        ASSERT_GE(slot, 0) << c.name;
        h.Logs().CloseAllLogs();
        EXPECT_TRUE(QFileInfo(h.Path(c.file)).isFile()) << c.name;
        // Listing the home directory itself also catches a file that landed one level above Logs.
        QStringList all = QDir(h.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        EXPECT_EQ(all, QStringList{"Logs"}) << c.name << ": nothing beside the log directory";
    }
}

TEST(OpenLog, CyrillicNamesBecomeUnicodeFileNames) {
    LogHome h;
    // Each byte of these UTF-8 letters is kept by the sanitising, so the letters come through
    // whole and the file name reads as Unicode.
    h.Logs().OpenLog("#\xD0\xBA\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB\xF0\x9F\x98\x80.log"); // #канал😀
    h.Logs().CloseAllLogs();
    EXPECT_TRUE(QFileInfo::exists(h.Path(QString::fromUtf8("#канал😀.log"))));
}

TEST(SanitizeFileName, KeepsDigitsLettersAndAFewMarks) {
    // Replacement goes byte by byte, so the length never changes. '@' and the space become '_',
    // and so do the control bytes 01 and 1F, while 7F is kept; at the upper end FC is kept and FD
    // to FF are replaced.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"#chan.log", "#chan.log"},
        {"a b*c?d:e\"f<g>h/i+j,k;l=m@n", "a_b_c_d_e_f_g_h_i_j_k_l_m_n"},
        {"!#$%&()-.09", "!#$%&()-.09"},
        {"back\\slash|pipe[]^_`{}~", "back\\slash|pipe[]^_`{}~"},
        {"\x40\x41\xFC\xFD\xFE\xFF", "_\x41\xFC___"},
        {std::string("\x01\x1F\x20\x7F", 4), "___\x7F"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeFileName(c.in), c.out) << c.in;
}

TEST(LogPath, Normalisation) {
    // Outer blanks are dropped, '/' counts as '\', repeated separators shrink to one, and a path
    // that is not empty ends in '\'. Thus " my logs/ " becomes "my_logs\", while separators alone
    // give an empty path.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Logs\\", "Logs\\"},       {" my logs/ ", "my_logs\\"}, {"\\\\/", ""}, {"", ""},
        {"C:\\logs", "C_\\logs\\"}, {"a\\b//\\", "a\\b\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeLogPath(c.in), c.out) << c.in;
}

TEST(LogPath, CreatesOneLevelOrFallsBackToTheHomeDirectory) {
    LogHome h;
    EXPECT_TRUE(QFileInfo(h.dir.path() + "/Logs").isDir());
    auto& s = h.t.client.Settings();
    s.LogPath = "C:\\logs";
    // ApplyLogPath writes its result back into the setting: the normalised path on success, an
    // empty one when the directory cannot be made.
    h.Logs().ApplyLogPath();
    EXPECT_EQ(s.LogPath, "") << "C_ does not exist, so C_\\logs cannot be made";
    // With the parent in place only one level is left to create, and the same setting now
    // succeeds.
    QDir().mkpath(h.dir.path() + "/C_");
    s.LogPath = "C:\\logs";
    h.Logs().ApplyLogPath();
    EXPECT_EQ(s.LogPath, "C_\\logs\\");
    EXPECT_TRUE(QFileInfo(h.dir.path() + "/C_/logs").isDir());
    // an empty LogPath logs into the home directory itself
    s.LogPath = "";
    h.Logs().OpenLog("x.log");
    h.Logs().CloseAllLogs();
    EXPECT_TRUE(QFileInfo::exists(h.dir.path() + "/x.log"));
}

TEST(LogMenuItem, VisibleOnlyWhenTheFileExists) {
    LogHome h;
    EXPECT_FALSE(h.Logs().LogFileExists("bob.log"));
    h.Logs().OpenLog("bob.log");
    // Opening alone creates the file, since the header is written at once; no line is needed.
    EXPECT_TRUE(h.Logs().LogFileExists("bob.log"));
    EXPECT_EQ(h.Logs().LogFilePath("#a+b.log"), h.Path("#a_b.log"));
    // An empty name must not count as existing merely because the directory does.
    EXPECT_FALSE(h.Logs().LogFileExists(""));
}

TEST(CloseEvents, DestroyingAWindowClosesItsLogAndTheNextLineReopensIt) {
    LogHome h;
    auto& mgr = h.t.client.WindowManager();
    mgr.CreateChatWindow("#chan");
    int slot = h.Logs().OpenLog("#chan.log");
    h.Logs().WriteLog(slot, "one\r\n");
    mgr.DestroyChatWindow(1);
    EXPECT_FALSE(h.Logs().Slot(slot).Open);
    slot = h.Logs().OpenLog("#chan.log");
    h.Logs().WriteLog(slot, "two\r\n");
    h.Logs().CloseAllLogs();
    std::string text = h.Read("#chan.log");
    // Closing the window ended the log, so the next opening writes an empty line and a second
    // header, although the file was used in the same session.
    EXPECT_NE(text.find("one\r\n\r\nLog started: "), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 5), "two\r\n");
}

TEST(CloseEvents, OptionsDialog) {
    struct Case {
        // The was- values are passed to OptionsConfirmed, the is- values are read from the
        // settings. The three logs stand for the server window, a chat window and the shared daily
        // file.
        bool saveLog, wasServer, isServer, wasSeparate, isSeparate;
        bool serverOpen, chanOpen, dailyOpen; // afterwards; no slots at all counts as closed
    } cases[] = {
        {false, false, false, true, true, false, false, false}, // SaveLog unchecked: all closed
        {true, true, false, true, true, false, true, true},     // server window no longer logged
        {true, false, false, true, false, false, false, false}, // separate logs off: all closed
        {true, false, false, false, true, true, true, false},   // separate logs on: today's file
        {true, true, true, true, true, true, true, true},       // nothing changed
    };
    for (const auto& c : cases) {
        LogHome h;
        int server = h.Logs().OpenLog("localhost.log");
        int chan = h.Logs().OpenLog("#c.log");
        int daily = h.Logs().OpenLog(TodayLogName());
        auto& s = h.t.client.Settings();
        s.SaveLog = c.saveLog;
        s.LogServerWindow = c.isServer;
        s.SeparateLogs = c.isSeparate;
        h.Logs().OptionsConfirmed(c.wasServer, c.wasSeparate);
        // Closing all logs may remove the slots, so the number is checked against SlotCount before
        // Slot is asked.
        auto open = [&](int i) { return i < h.Logs().SlotCount() && h.Logs().Slot(i).Open; };
        EXPECT_EQ(open(server), c.serverOpen);
        EXPECT_EQ(open(chan), c.chanOpen);
        EXPECT_EQ(open(daily), c.dailyOpen);
    }
}

TEST(TodayLogName, DayMonthYear) {
    std::string n = TodayLogName();
    // Eight digits and the four characters of ".log" make 12; the year takes the last four digits.
    ASSERT_EQ(n.size(), 12u);
    EXPECT_EQ(n.substr(8), ".log");
    EXPECT_EQ(n.substr(0, 8).find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(n.substr(4, 4), std::to_string(QDate::currentDate().year()));
}

TEST(WriteLog, LineIsInTheFileWhileTheLogStaysOpen) {
    LogHome h;
    int slot = h.Logs().OpenLog("bob.log");
    h.Logs().WriteLog(slot, "visible\r\n");
    // Read through a second handle while the log is open, so the line must have left the writer's
    // buffer by the time WriteLog returns.
    std::string text = h.Read("bob.log");
    EXPECT_EQ(text.substr(text.size() - 9), "visible\r\n");
    EXPECT_TRUE(h.Logs().Slot(slot).Open);
}
