// The real binary under a real X server: the main window appears with its title.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The script's last command is "wait", so its exit code is the client's own: SIGTERM has to lead
// to an orderly exit with 0, while a client killed by the signal would give 143. Code 3 means the
// title did not show up in 50 tries, about ten seconds.
TEST(Xvfb, MainWindowOpensWithItsTitle) {
    const QString binary = QStringLiteral(QUORVEL_BINARY_DIR "/quorvel");
    if (!QFile::exists(binary))
        GTEST_SKIP() << "quorvel was not built";
    for (const char* tool : {"xvfb-run", "xdotool", "import"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir home;
    const QString shot = home.filePath("main-window.png");
    // Waits for the window by its title, takes a screenshot, then asks the client to close.
    const QString script = QStringLiteral("\"$0\" & pid=$!; "
                                          "for i in $(seq 50); do xdotool search --name 'Quorvel v3.97' "
                                          ">/dev/null 2>&1 && break; sleep 0.2; done; "
                                          "xdotool search --name 'Quorvel v3.97' || { kill $pid; exit 3; }; "
                                          "import -window root \"$1\"; kill -TERM $pid; wait $pid");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_HOME", home.path());
    // An inherited value such as "offscreen" would keep the window off the X server, where xdotool
    // looks for it.
    env.remove("QT_QPA_PLATFORM");
    env.insert("XDG_RUNTIME_DIR", home.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With "sh -c", the arguments after the script become $0, the binary, and $1, the screenshot
    // path.
    p.start("xvfb-run", {"-a", "-s", "-screen 0 1024x768x24", "sh", "-c", script, binary, shot});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    EXPECT_TRUE(QFile::exists(shot));
    // The temporary directory is removed when the test ends, so a copy is the way to keep the
    // picture.
    if (qEnvironmentVariableIsSet("QUORVEL_KEEP_SCREENSHOT"))
        QFile::copy(shot, qEnvironmentVariable("QUORVEL_KEEP_SCREENSHOT"));
}
