// What a server line leaves in the log is what its window shows: one line through the whole
// road (dispatcher, output pipeline, log) into a real file.
#include "display/log_files.h"
#include "support/test_client.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string LastLogLine(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    QList<QByteArray> lines = f.readAll().split('\n');
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.pop_back();
    if (lines.isEmpty())
        return "<empty>";
    QByteArray last = lines.back();
    if (last.endsWith('\r'))
        last.chop(1);
    return last.toStdString();
}

} // namespace

TEST(LogOfARealLine, MatchesWhatTheWindowShows) {
    QTemporaryDir home;
    qputenv("QUORVEL_HOME", home.path().toUtf8());
    for (bool timestamp : {false, true}) {
        TestClient t;
        auto& s = t.client.Settings();
        s.Nickname = "me";
        s.SaveLog = true;
        s.SeparateLogs = true;
        s.Timestamp = timestamp;
        t.client.Logs().ApplyLogPath();
        t.Receive(":bob!b@h PRIVMSG #chan :hello \x02there\x02 \x03"
                  "04red");
        ASSERT_NE(t.View("#chan"), nullptr);
        const std::string shown = t.View("#chan")->LastLine();
        EXPECT_NE(shown.find("<bob> hello there red"), std::string::npos) << shown;
        t.client.Logs().CloseAllLogs();
        EXPECT_EQ(LastLogLine(home.path() + "/Logs/#chan.log"), shown);
    }
    qunsetenv("QUORVEL_HOME");
}
