// Passwords in a real keyring: gnome-keyring's Secret Service on a private session bus that the
// test starts itself (dbus-run-session), and the same code with a bus that has no keyring on it.
// The parent tests re-run this binary inside the session; the KeyringChild tests run only there.
#include "config/ini_file.h"
#include "config/passwords.h"
#include "config/settings_file.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool InChild() {
    return qEnvironmentVariableIsSet("QUORVEL_KEYRING_CHILD");
}

struct ChildRun {
    int exitCode = -1;
    QString output;
};

// Runs the given child tests of this binary on a session bus of their own, with or without a keyring.
ChildRun RunChild(const QString& filter, bool withKeyring, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_KEYRING_CHILD", "1");
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("QUORVEL_HOME", home + "/quorvel");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    QDir().mkpath(home + "/data");
    QDir().mkpath(home + "/run");
    QFile::setPermissions(home + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString self = QCoreApplication::applicationFilePath();
    // "echo" feeds the empty unlock password; printf '' would make it ask through a prompt.
    QString script = withKeyring
                         ? "echo \"\" | gnome-keyring-daemon --unlock --components=secrets >/dev/null; "
                           "exec \"$0\" --gtest_filter=\"$1\""
                         : "exec \"$0\" --gtest_filter=\"$1\"";
    QStringList args;
    if (!withKeyring) {
        // A bus of our own without service activation, so no keyring can be started on demand.
        QFile conf(home + "/bus.conf");
        if (!conf.open(QIODevice::WriteOnly))
            return {};
        conf.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                   "</busconfig>\n");
        conf.close();
        args << "--config-file=" + conf.fileName();
    }
    args << "--"
         << "sh"
         << "-c" << script << self << filter;
    p.start("dbus-run-session", args);
    ChildRun r;
    if (!p.waitForStarted(10000))
        return r;
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.output = QString::fromLocal8Bit(p.readAll());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

bool HaveTools(bool keyring) {
    return !QStandardPaths::findExecutable("dbus-run-session").isEmpty() &&
           (!keyring || !QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty());
}

TEST(Keyring, PasswordsLiveInGnomeKeyring) {
    if (InChild())
        GTEST_SKIP() << "parent only";
    if (!HaveTools(true))
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon missing";
    QTemporaryDir home;
    ChildRun r = RunChild("KeyringChild.*", true, home.path());
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_EQ(r.output.count("[       OK ] KeyringChild."), 2) << r.output.toStdString();
    EXPECT_FALSE(r.output.contains("SKIPPED ] KeyringChild")) << r.output.toStdString();
}

TEST(Keyring, NoKeyringOnTheBusKeepsPasswordsForThisRunOnly) {
    if (InChild())
        GTEST_SKIP() << "parent only";
    if (!HaveTools(false))
        GTEST_SKIP() << "dbus-run-session missing";
    QTemporaryDir home;
    ChildRun r = RunChild("KeyringAbsentChild.*", false, home.path());
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_EQ(r.output.count("[       OK ] KeyringAbsentChild."), 1) << r.output.toStdString();
}

TEST(KeyringChild, StoreWritesReadsAndRemoves) {
    if (!InChild())
        GTEST_SKIP() << "runs inside its own session";
    auto store = MakeKeyringStore();
    const QString entry = "/tmp/x.ini|Pass";
    std::string secret;
    EXPECT_EQ(store->Read(entry, secret), TKeyringStatus::NotFound);
    const std::string bytes = "pw \xC0\xFF\x01 end";
    ASSERT_EQ(store->Write(entry, bytes), TKeyringStatus::Ok);
    ASSERT_EQ(store->Read(entry, secret), TKeyringStatus::Ok);
    EXPECT_EQ(secret, bytes);
    EXPECT_EQ(store->Remove(entry), TKeyringStatus::Ok);
    EXPECT_EQ(store->Read(entry, secret), TKeyringStatus::NotFound);
    EXPECT_EQ(store->Remove(entry), TKeyringStatus::Ok);
}

TEST(KeyringChild, OldStoredPasswordMovesIntoTheKeyringPerSettingsFile) {
    if (!InChild())
        GTEST_SKIP() << "runs inside its own session";
    auto store = MakeKeyringStore();
    QTemporaryDir dir;
    const QString a = dir.filePath("a.ini"), b = dir.filePath("b.ini");
    {
        TIniFile ini(a);
        ini.WriteString("Main", "Pass", EncodePassword("alpha"));
        ini.WriteString("Main", "SocksPass", EncodePassword("sock"));
        ASSERT_TRUE(ini.Save());
    }
    TSettings s;
    TPasswordVault vault(*store, a);
    LoadSettings(s, a, vault);
    EXPECT_FALSE(vault.KeyringUnavailable());
    EXPECT_EQ(s.Pass, "alpha");
    EXPECT_EQ(s.SocksPass, "sock");
    ASSERT_TRUE(SaveSettings(s, a, vault, {}));
    EXPECT_EQ(TIniFile(a).ReadString("Main", "Pass", "x"), "");
    EXPECT_EQ(TIniFile(a).ReadString("Main", "SocksPass", "x"), "");

    // Read back from the keyring alone; another settings file has entries of its own.
    TSettings again;
    TPasswordVault vault2(*store, a);
    LoadSettings(again, a, vault2);
    EXPECT_EQ(again.Pass, "alpha");
    EXPECT_EQ(again.SocksPass, "sock");
    TSettings other;
    TPasswordVault vaultB(*store, b);
    LoadSettings(other, b, vaultB);
    EXPECT_EQ(other.Pass, "");

    // An empty password removes the entry.
    again.Pass = "";
    ASSERT_TRUE(SaveSettings(again, a, vault2, {}));
    std::string secret;
    EXPECT_EQ(store->Read(vault2.EntryName("Pass"), secret), TKeyringStatus::NotFound);
    EXPECT_FALSE(vault2.TakeNotice().has_value());
}

TEST(KeyringAbsentChild, NoSecretServiceAnswersUnavailable) {
    if (!InChild())
        GTEST_SKIP() << "runs inside its own session";
    auto store = MakeKeyringStore();
    QTemporaryDir dir;
    const QString a = dir.filePath("a.ini");
    TSettings s;
    TPasswordVault vault(*store, a);
    LoadSettings(s, a, vault);
    EXPECT_TRUE(vault.KeyringUnavailable());
    EXPECT_TRUE(vault.TakeNotice().has_value());
    s.Pass = "only-this-run";
    ASSERT_TRUE(SaveSettings(s, a, vault, {}));
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("only-this-run"));
}

} // namespace
