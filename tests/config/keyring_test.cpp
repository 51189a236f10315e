// Passwords in a real keyring: gnome-keyring's Secret Service on a private session bus that the
// test starts itself (dbus-run-session), and the same code with a bus that has no keyring on it.
// The parent tests re-run this binary inside the session; the *Child tests run only there, where
// no real session bus or keyring of the machine can interfere (so a plain run skips them).
// A keyring that answers late is this binary too: SlowSecretService.Serve owns the Secret Service
// name on the private bus and answers every call with an error, seconds later.
#include "config/ini_file.h"
#include "config/passwords.h"
#include "config/settings_file.h"

#include "config/settings_store.h"

#include <QCoreApplication>
#ifdef QUORVEL_HAVE_KEYCHAIN
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#endif
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

bool InChild() {
    return qEnvironmentVariableIsSet("QUORVEL_KEYRING_CHILD");
}

struct ChildRun {
    int exitCode = -1;
    QString output;
};

enum class TChildKeyring { None, Gnome, Slow };

// How late the slow service answers, and how long the store waits for it.
constexpr int kSlowAnswerMs = 2000;
constexpr int kStoreLimitMs = 300;

// Runs the given child tests of this binary on a session bus of their own: with gnome-keyring, with
// the slow service, or with no keyring at all.
ChildRun RunChild(const QString& filter, TChildKeyring keyring, const QString& home) {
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
    QString script =
        keyring == TChildKeyring::Gnome
            ? "echo \"\" | gnome-keyring-daemon --unlock --components=secrets >/dev/null; "
              "exec \"$0\" --gtest_filter=\"$1\""
        : keyring == TChildKeyring::Slow
            ? "QUORVEL_SLOW_SECRETS=1 \"$0\" --gtest_filter=SlowSecretService.Serve >/dev/null 2>&1 & "
              "i=0; while [ ! -e \"$HOME/served\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done; "
              "\"$0\" --gtest_filter=\"$1\"; rc=$?; kill $! 2>/dev/null; exit $rc"
            : "exec \"$0\" --gtest_filter=\"$1\"";
    QStringList args;
    if (keyring != TChildKeyring::Gnome) {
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
    ChildRun r = RunChild("KeyringChild.*", TChildKeyring::Gnome, home.path());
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
    ChildRun r = RunChild("KeyringAbsentChild.*", TChildKeyring::None, home.path());
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_EQ(r.output.count("[       OK ] KeyringAbsentChild."), 1) << r.output.toStdString();
}

TEST(Keyring, LateAnswersAreHarmless) {
    if (InChild())
        GTEST_SKIP() << "parent only";
    if (!HaveTools(false))
        GTEST_SKIP() << "dbus-run-session missing";
#ifndef QUORVEL_HAVE_KEYCHAIN
    GTEST_SKIP() << "built without a keyring";
#endif
    QTemporaryDir home;
    ChildRun r = RunChild("KeyringSlowChild.*", TChildKeyring::Slow, home.path());
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_EQ(r.output.count("[       OK ] KeyringSlowChild."), 1) << r.output.toStdString();
}

#ifdef QUORVEL_HAVE_KEYCHAIN
// Answers every call on every path with an error, kSlowAnswerMs later.
class TSlowSecrets : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply = message.createErrorReply(QDBusError::Failed, "answered late");
        QTimer::singleShot(kSlowAnswerMs, [reply, connection] { QDBusConnection(connection).send(reply); });
        return true;
    }
};

TEST(SlowSecretService, Serve) {
    if (!qEnvironmentVariableIsSet("QUORVEL_SLOW_SECRETS"))
        GTEST_SKIP() << "the slow keyring of KeyringSlowChild";
    QDBusConnection bus = QDBusConnection::sessionBus();
    TSlowSecrets service;
    ASSERT_TRUE(bus.registerVirtualObject("/", &service, QDBusConnection::SubPath));
    ASSERT_TRUE(bus.registerService("org.freedesktop.secrets"));
    QFile(qEnvironmentVariable("HOME") + "/served").open(QIODevice::WriteOnly);
    QEventLoop loop;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

#endif

TEST(KeyringSlowChild, CallsGiveUpAndTheLateAnswerReachesNothing) {
    if (!InChild())
        GTEST_SKIP() << "runs inside its own session";
    auto store = MakeKeyringStore(kStoreLimitMs);
    const QString entry = "/tmp/x.ini|Pass";
    std::string secret;
    EXPECT_EQ(store->Read(entry, secret), TKeyringStatus::Unavailable);
    EXPECT_EQ(store->Write(entry, "pw"), TKeyringStatus::Unavailable);
    EXPECT_EQ(store->Remove(entry), TKeyringStatus::Unavailable);

    // The start-up read does not wait; it answers once, when the limit passes.
    int answers = 0;
    TKeyringStatus got = TKeyringStatus::Ok;
    store->ReadLater(entry, [&](TKeyringStatus st, std::string) {
        ++answers;
        got = st;
    });
    EXPECT_EQ(answers, 0);
    {
        // A settings store over this keyring loads at once and says why later.
        QTemporaryDir dir;
        TSettings s;
        bool ready = false;
        TSettingsStore settings({dir.filePath("a.ini")}, MakeKeyringStore(kStoreLimitMs));
        settings.Load(s, [&] { ready = true; });
        EXPECT_FALSE(ready);
        EXPECT_TRUE(settings.PasswordsPending());
        QEventLoop wait;
        QTimer::singleShot(kStoreLimitMs * 3, &wait, &QEventLoop::quit);
        wait.exec();
        EXPECT_TRUE(ready);
        EXPECT_TRUE(settings.TakeKeyringNotice().has_value());
    }
    // Every late error reply arrives while the event loop runs (and the store is gone).
    store.reset();
    QEventLoop loop;
    QTimer::singleShot(kSlowAnswerMs * 2 + 1000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(got, TKeyringStatus::Unavailable);
}

// A keyring whose answers the test hands out itself.
class TManualStore : public TMemoryPasswordStore {
public:
    std::vector<std::pair<QString, std::function<void(TKeyringStatus, std::string)>>> asked;
    void ReadLater(const QString& entry, std::function<void(TKeyringStatus, std::string)> done) override {
        asked.emplace_back(entry, std::move(done));
    }
};

TEST(Keyring, StartUpReadsArriveLaterAndAnUnansweredEntryIsNotRemoved) {
    if (InChild())
        GTEST_SKIP() << "parent only";
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    auto owned = std::make_unique<TManualStore>();
    TManualStore& keyring = *owned;
    TSettingsStore store({path}, std::move(owned));
    TPasswordVault names(keyring, store.Path());
    keyring.entries[names.EntryName("Pass")] = "kept";
    keyring.entries[names.EntryName("SocksPass")] = "sock";
    TSettings s;
    bool ready = false;
    store.Load(s, [&] { ready = true; });
    // One question per secret: Pass, SocksPass, SaslPass.
    ASSERT_EQ(keyring.asked.size(), 3u);
    EXPECT_EQ(s.Pass, "");
    EXPECT_FALSE(ready);

    // Saved before any answer: the entries stay as they are.
    ASSERT_TRUE(store.Save(s, {}));
    EXPECT_EQ(keyring.entries[names.EntryName("Pass")], "kept");

    // One answer fills its field; one the user set meanwhile is kept.
    s.SocksPass = "typed";
    for (auto& [entry, done] : keyring.asked) {
        std::string secret;
        TKeyringStatus st = keyring.Read(entry, secret);
        done(st, secret);
    }
    EXPECT_TRUE(ready);
    EXPECT_EQ(s.Pass, "kept");
    EXPECT_EQ(s.SocksPass, "typed");
    EXPECT_FALSE(store.TakeKeyringNotice().has_value());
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
