// The real quorvel binary, started with a home directory of its own on the offscreen platform.
#include "app/single_instance.h"
#include "shell/fake_listener.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString Binary() {
    return QStringLiteral(QUORVEL_BINARY_DIR "/quorvel");
}

// Owns one running client. The destructor kills it if it is still up, so a test that leaves early
// through a failed ASSERT leaves no process behind. Declare it after the QTemporaryDir it uses: it
// is then destroyed first, before the directory is removed.
class RealClient {
public:
    explicit RealClient(const QString& home, QStringList args = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEL_HOME", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(env);
        // Puts stderr into the same stream as stdout, so readAll also returns messages the client
        // writes there.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(Binary(), args);
    }
    ~RealClient() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QProcess& Process() { return m_process; }
    // Asks for an orderly close, in which the settings are saved, unlike the kill in the
    // destructor.
    void Terminate() { ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM); }

private:
    QProcess m_process;
};

// The first instance is ready once its per-user socket answers.
bool WaitForInstanceSocket(const QString& home, int ms) {
    // Set in the test process itself, because SingleInstanceSocketName runs here and has to give
    // the name the client uses for this home. The value stays set after the return, which later
    // calls in a test rely on.
    qputenv("QUORVEL_HOME", home.toUtf8());
    // Only the sleeps are counted. With ms at 10000 there are up to 100 tries, and as each may
    // also wait 100 ms for the connection, the whole loop can take about 20 seconds.
    for (int waited = 0; waited < ms; waited += 100) {
        QLocalSocket s;
        s.connectToServer(SingleInstanceSocketName());
        if (s.waitForConnected(100))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Must return void for ASSERT_TRUE to compile. A failed open ends only this helper, not the test
// that called it.
void WriteFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(RealBinary, SecondStartHandsOverAndEndsWithZero) {
    if (!QFile::exists(Binary()))
        GTEST_SKIP() << "quorvel was not built";
    QTemporaryDir home;
    RealClient first(home.path());
    ASSERT_TRUE(first.Process().waitForStarted(5000));
    // The second start may come only after this, since until the socket answers there is no
    // instance to hand over to.
    ASSERT_TRUE(WaitForInstanceSocket(home.path(), 10000));

    RealClient second(home.path());
    ASSERT_TRUE(second.Process().waitForFinished(10000)) << "the second start did not end";
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_EQ(first.Process().state(), QProcess::Running);

    first.Terminate();
    ASSERT_TRUE(first.Process().waitForFinished(10000)) << "SIGTERM did not close the client";
    // A process ended by the signal itself would report CrashExit, so NormalExit shows that the
    // client caught SIGTERM and closed on its own.
    EXPECT_EQ(first.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.Process().exitCode(), 0);
}

// Anyone can bind the old fixed name in the shared temp folder; an answer there must not end a start.
TEST(RealBinary, FakeListenerAtTheOldSharedNameDoesNotEndTheStart) {
    if (!QFile::exists(Binary()))
        GTEST_SKIP() << "quorvel was not built";
    QTemporaryDir home;
    // Rebuilds the old name: the temp folder, "quorvel-", the uid, a dash, and the hash of the
    // absolute home path in hex. For uid 1000 it begins with "quorvel-1000-".
    const QString old = QDir::temp().filePath(QStringLiteral("quorvel-%1-").arg(getuid()) +
                                              QString::number(qHash(QDir(home.path()).absolutePath()), 16));
    // Has to be listening before the client starts, so that the client would meet it during its
    // own start.
    TFakeListener fake(old, OtherUidOrOwn());
    ASSERT_TRUE(fake.Started());

    RealClient client(home.path());
    ASSERT_TRUE(client.Process().waitForStarted(5000));
    ASSERT_TRUE(WaitForInstanceSocket(home.path(), 10000)) << client.Process().readAll().toStdString();
    EXPECT_EQ(client.Process().state(), QProcess::Running);
    // The name in use lies inside the instance directory, not directly under the old name in the
    // temp folder.
    EXPECT_TRUE(SingleInstanceSocketName().startsWith(SingleInstanceDirectory() + "/"));
    client.Terminate();
    ASSERT_TRUE(client.Process().waitForFinished(10000));
}

TEST(RealBinary, WithOneInstanceOffCopiesRunSideBySide) {
    if (!QFile::exists(Binary()))
        GTEST_SKIP() << "quorvel was not built";
    QTemporaryDir home;
    WriteFile(home.filePath("quorvel.ini"), "[Main]\r\nOneInstance=0\r\n");
    RealClient first(home.path());
    ASSERT_TRUE(first.Process().waitForStarted(5000));
    RealClient second(home.path());
    ASSERT_TRUE(second.Process().waitForStarted(5000));
    // Here the timeout is the success: a second start that handed over would have ended within
    // these 1.5 seconds.
    EXPECT_FALSE(second.Process().waitForFinished(1500));
    EXPECT_EQ(first.Process().state(), QProcess::Running);
    EXPECT_EQ(second.Process().state(), QProcess::Running);
    first.Terminate();
    second.Terminate();
    EXPECT_TRUE(first.Process().waitForFinished(10000));
    EXPECT_TRUE(second.Process().waitForFinished(10000));
}

TEST(Install, PutsBinaryDesktopEntryIconAndReadmeInPlace) {
    if (!QFile::exists(Binary()))
        GTEST_SKIP() << "quorvel was not built";
    QTemporaryDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // Installs from the build tree into a temporary prefix, so the system's own directories stay
    // untouched.
    install.start("cmake", {"--install", QUORVEL_BINARY_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const QString desktop = prefix.filePath("share/applications/quorvel.desktop");
    EXPECT_TRUE(QFile::exists(prefix.filePath("bin/quorvel")));
    EXPECT_TRUE(QFile::exists(prefix.filePath("share/icons/hicolor/scalable/apps/quorvel.svg")));
    EXPECT_TRUE(QFile::exists(prefix.filePath("share/doc/Quorvel/README.md")));
    ASSERT_TRUE(QFile::exists(desktop));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {desktop});
    // Fails when the tool is missing. The skip comes after the file checks, so those have already
    // run on a machine without the validator.
    if (!validate.waitForStarted(5000))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
}

namespace {
// An unreadable file gives empty bytes, which makes the contains checks of the callers fail with
// no separate error path.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(RealBinary, SigtermSavesTheSettingsAndKeepsKeysNeverWritten) {
    if (!QFile::exists(Binary()))
        GTEST_SKIP() << "quorvel was not built";
    QTemporaryDir home;
    // Mixes a key the client knows, one it never writes and one it does not know, to see that
    // saving merges into the file instead of replacing it.
    WriteFile(home.filePath("quorvel.ini"), "[Main]\r\nReconnectTime=0\r\nNickname=ann\r\nMyOwnKey=kept\r\n");
    RealClient client(home.path());
    ASSERT_TRUE(client.Process().waitForStarted(5000));
    ASSERT_TRUE(WaitForInstanceSocket(home.path(), 10000));
    client.Terminate();
    ASSERT_TRUE(client.Process().waitForFinished(10000));
    EXPECT_EQ(client.Process().exitCode(), 0);
    const QByteArray ini = ReadAll(home.filePath("quorvel.ini"));
    EXPECT_TRUE(ini.contains("Nickname=ann")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("ReconnectTime=0")) << "a key the client never writes changed";
    EXPECT_TRUE(ini.contains("MyOwnKey=kept"));
    // Neither this section nor Width was in the file written above, so finding them proves that a
    // save took place. Without these two checks the test would also pass on a file nobody had
    // touched.
    EXPECT_TRUE(ini.contains("[IRC-Servers]"));
    EXPECT_TRUE(ini.contains("Width="));
}

TEST(RealBinary, ProfileArgumentChoosesItsOwnSettingsFile) {
    if (!QFile::exists(Binary()))
        GTEST_SKIP() << "quorvel was not built";
    QTemporaryDir home;
    WriteFile(home.filePath("work.ini"), "[Main]\r\nNickname=worker\r\n");
    // The argument is the profile name without its extension: "work" selects work.ini in the home
    // directory.
    RealClient client(home.path(), {"work"});
    ASSERT_TRUE(client.Process().waitForStarted(5000));
    ASSERT_TRUE(WaitForInstanceSocket(home.path(), 10000));
    client.Terminate();
    ASSERT_TRUE(client.Process().waitForFinished(10000));
    const QByteArray ini = ReadAll(home.filePath("work.ini"));
    EXPECT_TRUE(ini.contains("Nickname=worker"));
    // The section was not in the starting file, so it can only come from the save on closing.
    EXPECT_TRUE(ini.contains("[IRC-Servers]")) << "the profile was not saved";
    EXPECT_FALSE(QFile::exists(home.filePath("quorvel.ini"))) << "the default file was written instead";
}

TEST(RealBinary, UnwritableSettingsFileStillCloses) {
    if (!QFile::exists(Binary()))
        GTEST_SKIP() << "quorvel was not built";
    QTemporaryDir home;
    // A directory where the settings file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir(home.path()).mkdir("quorvel.ini"));
    RealClient client(home.path());
    ASSERT_TRUE(client.Process().waitForStarted(5000));
    // Reaching this point already shows that unreadable settings do not stop the start.
    ASSERT_TRUE(WaitForInstanceSocket(home.path(), 10000));
    client.Terminate();
    ASSERT_TRUE(client.Process().waitForFinished(10000));
    // The failed save is reported in the output only and leaves the exit code at 0.
    EXPECT_EQ(client.Process().exitCode(), 0);
    EXPECT_TRUE(client.Process().readAll().contains("settings not saved"));
}
