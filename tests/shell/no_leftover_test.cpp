// The real binary without a session bus, under a real X server (where libdbus would autolaunch a
// bus through X11): after it exits, no process it started is left behind.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Processes (other than this one) whose environment holds the given line.
QStringList ProcessesWith(const QByteArray& envLine) {
    QStringList found;
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid == self || !pid.front().isDigit())
            continue;
        QFile env("/proc/" + pid + "/environ");
        if (!env.open(QIODevice::ReadOnly) || !env.readAll().split('\0').contains(envLine))
            continue;
        QFile cmd("/proc/" + pid + "/cmdline");
        found << pid + " " + (cmd.open(QIODevice::ReadOnly) ? QString(cmd.readAll().replace('\0', ' ')) : "");
    }
    return found;
}

} // namespace

TEST(NoSessionBus, NothingIsLeftRunningAfterExit) {
    const QString binary = QStringLiteral(QUORVEL_BINARY_DIR "/quorvel");
    if (!QFile::exists(binary))
        GTEST_SKIP() << "quorvel was not built";
    for (const char* tool : {"xvfb-run", "xdotool"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir home;
    const QByteArray mark = "QUORVEL_LEFTOVER_MARK=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    // The X server stays up until the test has looked: an autolaunched bus ends with its display.
    const QString script =
        QStringLiteral("\"$0\" & pid=$!; "
                       "for i in $(seq 50); do xdotool search --name 'Quorvel v3.97' "
                       ">/dev/null 2>&1 && break; sleep 0.2; done; "
                       "xdotool search --name 'Quorvel v3.97' >/dev/null || { kill $pid; exit 3; }; "
                       "kill -TERM $pid; wait $pid; rc=$?; touch \"$1/exited\"; "
                       "i=0; while [ ! -e \"$1/checked\" ] && [ $i -lt 300 ]; do sleep 0.1; "
                       "i=$((i+1)); done; exit $rc");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_HOME", home.path());
    env.remove("QT_QPA_PLATFORM");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.insert("XDG_RUNTIME_DIR", home.path()); // holds no bus socket
    env.insert(QString(mark.left(mark.indexOf('='))), QString(mark.mid(mark.indexOf('=') + 1)));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Display numbers from 150 up: the other X tests start at 99, and two starts at once may race.
    p.start("xvfb-run",
            {"-a", "-n", "150", "-s", "-screen 0 800x600x24", "sh", "-c", script, binary, home.path()});
    ASSERT_TRUE(p.waitForStarted(10000));
    for (int i = 0; i < 600 && !QFile::exists(home.filePath("exited")) && p.state() != QProcess::NotRunning;
         ++i)
        p.waitForFinished(100);
    ASSERT_TRUE(QFile::exists(home.filePath("exited"))) << p.readAll().toStdString();
    QStringList left;
    for (const QString& line : ProcessesWith(mark))
        if (line.contains("dbus") || line.contains("keyring"))
            left << line;
    QFile(home.filePath("checked")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    for (const QString& line : left)
        kill(line.section(' ', 0, 0).toInt(), SIGTERM);
    EXPECT_TRUE(left.isEmpty()) << left.join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath("quorvel.ini"))) << "the settings were not saved";
}
