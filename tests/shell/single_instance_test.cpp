// Where the single-instance socket lives and whom each side believes.
#include "app/single_instance.h"
#include "shell/fake_listener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets XDG_RUNTIME_DIR and QUORVEL_HOME for one test and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class SingleInstance : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_EQ(chmod(QFile::encodeName(m_runtime.path()).constData(), 0700), 0);
    }
    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    QByteArray m_runtimePath = QFile::encodeName(m_runtime.path());
    QByteArray m_homePath = QFile::encodeName(m_home.path());
    ScopedEnv m_xdg{"XDG_RUNTIME_DIR", &m_runtimePath};
    ScopedEnv m_quorvelHome{"QUORVEL_HOME", &m_homePath};
};

QString PrivateTempDirectory() {
    return QDir::temp().filePath(QStringLiteral("quorvel-runtime-%1").arg(getuid()));
}

TEST_F(SingleInstance, SocketIsInThePrivateRuntimeDirectory) {
    TSingleInstance first([] {});
    ASSERT_TRUE(first.Listen());
    const QString name = SingleInstanceSocketName();
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(name));
}

// A runtime directory that is missing, open to others or a link is not used: the socket goes to a
// 0700 directory of the user's own under the temp folder.
TEST_F(SingleInstance, UnsafeRuntimeDirectoryFallsBackToAPrivateOne) {
    QTemporaryDir open;
    ASSERT_EQ(chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
    const QString link = m_home.filePath("link");
    ASSERT_TRUE(QFile::link(m_runtime.path(), link));
    const QByteArray cases[] = {QByteArray(), QFile::encodeName(open.path()), QFile::encodeName(link),
                                QFile::encodeName(m_home.filePath("missing"))};
    for (const QByteArray& value : cases) {
        ScopedEnv xdg("XDG_RUNTIME_DIR", value.isEmpty() ? nullptr : &value);
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(SingleInstanceDirectory(), PrivateTempDirectory());
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(PrivateTempDirectory()).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, getuid());
    }
}

TEST_F(SingleInstance, SecondStartReachesTheFirst) {
    int shown = 0;
    TSingleInstance first([&shown] { ++shown; });
    ASSERT_TRUE(first.Listen());
    EXPECT_EQ(AskAs(SingleInstanceSocketName(), getuid()), 1);
    EXPECT_EQ(shown, 1);
}

// Before, the socket was a fixed name in the shared temp folder and any answer there ended the start.
TEST_F(SingleInstance, FakeListenerAtTheOldSharedNameIsNotAsked) {
    const QString old = QDir::temp().filePath(QStringLiteral("quorvel-%1-").arg(getuid()) +
                                              QString::number(qHash(QDir(m_home.path()).absolutePath()), 16));
    TFakeListener fake(old, OtherUidOrOwn());
    ASSERT_TRUE(fake.Started());
    ASSERT_EQ(AskAs(old, getuid()), 1) << "the fake answers";
    EXPECT_FALSE(AskRunningInstanceToShow(2000));
    TSingleInstance first([] {});
    EXPECT_TRUE(first.Listen());
}

// A listener of another uid at the instance's own path (root can put one there) is not believed.
TEST_F(SingleInstance, AnswerFromAnotherUidIsNotBelieved) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to listen as another uid";
    TFakeListener fake(SingleInstanceSocketName(), OtherUidOrOwn());
    ASSERT_TRUE(fake.Started());
    ASSERT_EQ(AskAs(SingleInstanceSocketName(), getuid()), 1) << "the fake answers";
    EXPECT_FALSE(AskRunningInstanceToShow(2000));
}

// A request from another uid gets no answer and does not show the window, even when the socket is
// reachable for it.
TEST_F(SingleInstance, RequestFromAnotherUidIsIgnored) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another uid";
    int shown = 0;
    TSingleInstance first([&shown] { ++shown; });
    ASSERT_TRUE(first.Listen());
    const QString path = SingleInstanceSocketName();
    ASSERT_EQ(chmod(m_runtimePath.constData(), 0711), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0777), 0);
    EXPECT_EQ(AskAs(path, OtherUidOrOwn()), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(AskAs(path, getuid()), 1);
    EXPECT_EQ(shown, 1);
}

} // namespace
