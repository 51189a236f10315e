// The real binary under a real X server with a window manager that draws frames: the window comes
// back where it was left, start after start, and a maximised window keeps the bounds it had before.
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TBounds {
    int left, top, width, height;
    bool maximized;
};

void WriteSettings(const QString& path, const TBounds& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Main]\nOneInstance=0\nAutoConnect=0\nToolBar=1\nLeft=%1\nTop=%2\nWidth=%3\n"
                           "Height=%4\nMaximized=%5\n")
                .arg(b.left)
                .arg(b.top)
                .arg(b.width)
                .arg(b.height)
                .arg(b.maximized ? 1 : 0)
                .toUtf8());
}

TBounds ReadSettings(const QString& path) {
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup("Main");
    return {ini.value("Left").toInt(), ini.value("Top").toInt(), ini.value("Width").toInt(),
            ini.value("Height").toInt(), ini.value("Maximized").toInt() != 0};
}

// Starts the client `runs` times under Xvfb with openbox; after each run the settings file is copied
// to quorvel.ini.<n>, and the window's outer size as seen by the window manager to size.<n>.
QString RunUnderWindowManager(const QString& home, int runs) {
    const QString binary = QStringLiteral(QUORVEL_BINARY_DIR "/quorvel");
    const QString script =
        QStringLiteral("openbox --sm-disable >/dev/null 2>&1 & wm=$!; "
                       "for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "
                       "window && break; "
                       "sleep 0.1; done; "
                       // openbox names itself on the root window a moment before it manages new
                       // windows; a client mapped in between stays unframed.
                       "sleep 2; "
                       "for n in $(seq %1); do "
                       "  \"$0\" & pid=$!; w=; "
                       "  for i in $(seq 300); do w=$(xdotool search --onlyvisible --name 'Quorvel v3.97' "
                       "2>/dev/null | head -1); "
                       "    [ -n \"$w\" ] && xprop -id \"$w\" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' "
                       "&& break; sleep 0.1; done; "
                       "  [ -n \"$w\" ] || { kill $pid; kill $wm; echo no window; exit 3; }; "
                       "  sleep 1; xdotool getwindowgeometry \"$w\" > \"$1/size.$n\"; "
                       "  kill -TERM $pid; wait $pid; cp \"$1/quorvel.ini\" \"$1/quorvel.ini.$n\"; "
                       "done; kill $wm; wait $wm 2>/dev/null; exit 0")
            .arg(runs);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_HOME", home);
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("xvfb-run", {"-a", "-s", "-screen 0 1024x768x24", "sh", "-c", script, binary, home});
    if (!p.waitForFinished(110000))
        return "timed out";
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAll());
}

bool ToolsMissing(std::string* which) {
    for (const char* tool : {"xvfb-run", "xdotool", "xprop", "openbox"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            *which = tool;
            return true;
        }
    return !QFile::exists(QStringLiteral(QUORVEL_BINARY_DIR "/quorvel")) && (*which = "quorvel", true);
}

} // namespace

TEST(WindowGeometry, StaysWhereItWasAcrossRestarts) {
    std::string missing;
    if (ToolsMissing(&missing))
        GTEST_SKIP() << missing << " is not available";
    QTemporaryDir home;
    const TBounds start{300, 300, 640, 480, false};
    WriteSettings(home.filePath("quorvel.ini"), start);
    const QString failure = RunUnderWindowManager(home.path(), 3);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        TBounds b = ReadSettings(home.filePath(QStringLiteral("quorvel.ini.%1").arg(n)));
        EXPECT_EQ(b.left, start.left);
        EXPECT_EQ(b.top, start.top);
        EXPECT_EQ(b.width, start.width);
        EXPECT_EQ(b.height, start.height);
        EXPECT_FALSE(b.maximized);
    }
}

TEST(WindowGeometry, MaximisedKeepsTheBoundsFromBefore) {
    std::string missing;
    if (ToolsMissing(&missing))
        GTEST_SKIP() << missing << " is not available";
    QTemporaryDir home;
    const TBounds start{200, 150, 600, 400, true};
    WriteSettings(home.filePath("quorvel.ini"), start);
    const QString failure = RunUnderWindowManager(home.path(), 2);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        TBounds b = ReadSettings(home.filePath(QStringLiteral("quorvel.ini.%1").arg(n)));
        EXPECT_TRUE(b.maximized);
        EXPECT_EQ(b.left, start.left);
        EXPECT_EQ(b.top, start.top);
        EXPECT_EQ(b.width, start.width);
        EXPECT_EQ(b.height, start.height);
        // The window itself was maximised: far larger than the bounds kept for it.
        QFile size(home.filePath(QStringLiteral("size.%1").arg(n)));
        ASSERT_TRUE(size.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(size.readAll());
        const QString geometry = text.section("Geometry: ", 1).trimmed();
        EXPECT_GT(geometry.section('x', 0, 0).toInt(), 900) << text.toStdString();
        EXPECT_GT(geometry.section('x', 1, 1).toInt(), 600) << text.toStdString();
    }
}
