// The XDG autostart entry that stands for "start with the system".
#include "config/autostart.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the configuration directory at a temporary one for each test, so the user's real
// autostart entries are neither read nor changed.
class AutostartTest : public testing::Test {
protected:
    QTemporaryDir config;
    QByteArray saved;
    void SetUp() override {
        saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", saved); }
};

TEST_F(AutostartTest, EntryIsWrittenAndRemoved) {
    EXPECT_EQ(AutostartEntryPath(), config.path() + "/autostart/quorvel.desktop");
    EXPECT_FALSE(IsAutostartEnabled());
    EXPECT_TRUE(DisableAutostart()); // nothing there is fine
    ASSERT_TRUE(EnableAutostart("/opt/quorvel/quorvel"));
    EXPECT_TRUE(IsAutostartEnabled());
    QFile f(AutostartEntryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    // The newlines on both sides make the match a whole line, not a part of a longer one.
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/quorvel/quorvel\"\n"));
    ASSERT_TRUE(DisableAutostart());
    EXPECT_FALSE(IsAutostartEnabled());
}

// Two escaping passes add up: a quote becomes \" and then \\", while a single backslash becomes
// two and then four. A percent sign is doubled because it starts a field code in an Exec value.
TEST_F(AutostartTest, ProgramPathIsQuotedAndEscaped) {
    EXPECT_EQ(DesktopExecValue("/a b/q"), "\"/a b/q\"");
    // In the argument " and $ get a backslash; the file's own escaping doubles every backslash.
    EXPECT_EQ(DesktopExecValue("/x\"$`\\/q"), "\"/x\\\\\"\\\\$\\\\`\\\\\\\\/q\"");
    EXPECT_EQ(DesktopExecValue("/50%/q"), "\"/50%%/q\"");
    // The desktop's own checker accepts an entry for an awkward path.
    QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // The checker is optional; where it is not installed, only the string comparisons count.
    if (!validator.isEmpty()) {
        ASSERT_TRUE(EnableAutostart("/opt/my \"q\" $dir/50%/quorvel"));
        QProcess p;
        // Merged so that a failure message also shows what the checker wrote to its error output.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(validator, {AutostartEntryPath()});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        ASSERT_TRUE(DisableAutostart());
    }
    // A line break would split the entry's Exec line, and a relative path is refused too. The last
    // check shows that neither call left an entry behind.
    EXPECT_FALSE(EnableAutostart("/bad\npath"));
    EXPECT_FALSE(EnableAutostart("relative/quorvel"));
    EXPECT_FALSE(IsAutostartEnabled());
}

} // namespace
