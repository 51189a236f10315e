// The plugin host with real shared objects: the example plugins the build makes are copied into a
// temporary home's Plugins directory under the names each test needs.
#include "plugins/plugins.h"

#include "display/output_pipeline.h"
#include "support/test_client.h"
#include "transfer/transfers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the client's plugin host against shared objects in a temporary home. A test copies
// libraries in, lets ScanPlugins build the item list, switches items on by click or by name, and
// then feeds events through NotifyPlugins or raw received lines. PluginTimerTick is called by
// hand, so no test waits for a timer. An answer moves from the plugin's pending reply to
// PluginOutput on one tick and to the client's sent lines on the next, which is why the tests tick
// twice before they look at Sent. Notices to the user are collected in Shown.
const QString kBuilt = QStringLiteral(QUORVEL_BINARY_DIR "/plugins/");

class PluginHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Set before the client is built, so anything it reads from the variable during
        // construction already points at the temporary directory.
        qputenv("QUORVEL_HOME", home.path().toLocal8Bit());
        ASSERT_TRUE(QDir(home.path()).mkpath("Plugins"));
        t = std::make_unique<TestClient>();
        // The setting ends in a backslash while the directory on disk is plain "Plugins". The
        // scans below find their files only if the host converts the separator.
        t->client.Settings().PluginPath = "Plugins\\";
        t->client.Output().ShowLineTap = [this](const std::string& w, const std::string& text) {
            Shown.push_back({w, text});
        };
    }
    // The client has to go first. Its tap writes into Shown, which is declared after t and would
    // otherwise be destroyed before it, and its plugins come from files under home.
    void TearDown() override {
        t.reset();
        qunsetenv("QUORVEL_HOME");
    }

    QString Dir() const { return home.path() + "/Plugins/"; }
    // Copies a built plugin into the plugin directory as `name`.
    void Install(const QString& name, const QString& built = "test_probe.so") {
        // QFile::copy refuses to overwrite, so installing the same name twice in one test fails
        // here. The assertion leaves only this helper; the calling test carries on.
        ASSERT_TRUE(QFile::copy(kBuilt + built, Dir() + name)) << qPrintable(kBuilt + built);
    }
    TPlugins& P() { return t->client.Plugins(); }
    int Item(const std::string& caption) {
        for (int i = 0; i < P().ItemCount(); ++i)
            if (P().ItemCaption(i) == caption)
                return i;
        // The comparison is exact, so callers pass the lower-case caption. The -1 for a missing
        // item is not checked before it reaches BotClick.
        return -1;
    }
    // The prefix the host puts before its notices: colour entry 10 between two colons, read at
    // call time so that it follows the settings.
    std::string Tag() { return ":" + t->client.Settings().ActiveColors[10] + ":"; }
    // Lists the visible items only. PluginList can hold more, as when the directory has been
    // emptied.
    std::vector<std::string> Captions() {
        std::vector<std::string> c;
        for (int i = 0; i < P().ItemCount(); ++i)
            c.push_back(P().ItemCaption(i));
        return c;
    }

    QTemporaryDir home;
    std::unique_ptr<TestClient> t;
    std::vector<std::pair<std::string, std::string>> Shown;
};

using Strings = std::vector<std::string>;

TEST_F(PluginHost, ItemsAreSortedLowerCaseWithoutTheSoundLibrary) {
    Install("Zeta.SO");
    Install("alpha.so");
    Install("bass.so");
    QFile note(Dir() + "notes.txt");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    P().ScanPlugins();
    EXPECT_EQ(Captions(), (Strings{"alpha.so", "zeta.so"}));
    // Items and PluginList share their index, but the list keeps the spelling found on disk.
    EXPECT_EQ(P().PluginList()[1].PluginFile, "Zeta.SO");

    // The file is found by its name on disk although the caption is lower case.
    P().BotClick(1);
    EXPECT_TRUE(P().ItemTicked(1));
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].first, t->client.ServerWindowName());
    EXPECT_EQ(Shown[0].second, Tag() + "* Plugin 'zeta.so' is enabled (Ctrl+2)");
}

TEST_F(PluginHost, EnableAndDisableMessagesAndTheTenthPlugin) {
    for (char c = 'a'; c <= 'j'; ++c)
        Install(QString("p%1.so").arg(c));
    P().ScanPlugins();
    ASSERT_EQ(P().ItemCount(), 10);
    // With a channel active the notices go to that channel; the previous test had none, and its
    // notice went to the server window.
    int chan = t->client.Windows().Create("#chan");
    t->client.Windows().SetActive(chan);

    P().BotClick(0);
    // BotClick toggles, so the second click on the same item switches it off again.
    P().BotClick(0);
    P().BotClick(9);
    ASSERT_EQ(Shown.size(), 3u);
    EXPECT_EQ(Shown[0], std::make_pair(std::string("#chan"), Tag() + "* Plugin 'pa.so' is enabled (Ctrl+1)"));
    EXPECT_EQ(Shown[1], std::make_pair(std::string("#chan"), Tag() + "* Plugin 'pa.so' is disabled"));
    // Index 9 is past Ctrl+9 and has no shortcut, which leaves the brackets empty.
    EXPECT_EQ(Shown[2].second, Tag() + "* Plugin 'pj.so' is enabled ()");
    EXPECT_FALSE(P().ItemTicked(0));
    EXPECT_TRUE(P().ItemTicked(9));
    EXPECT_EQ(P().TickedCaptions(), "pj.so");
}

TEST_F(PluginHost, PollAnswersGoOutOnceATick) {
    // This is the same test_probe.so as elsewhere, but under this name it answers the timer's
    // poll; copies named probe.so answer events.
    Install("ticker.so");
    P().ScanPlugins();
    // The name matches without its suffix and in another case.
    P().EnablePluginByName("TICKER");
    ASSERT_TRUE(P().ItemTicked(0));

    // The first tick polls; its answer waits for the next one.
    P().PluginTimerTick();
    EXPECT_TRUE(t->Sent.empty());
    EXPECT_EQ(P().PluginOutput, (Strings{"PRIVMSG #a :tick"}));
    // Cleared so that the final check shows that sending an answer sets it.
    t->client.State().OwnLineEntered = false;
    for (int i = 0; i < 10; ++i)
        P().PluginTimerTick();
    // Eleven ticks in all give ten sent lines, because an answer lags its poll by one tick.
    EXPECT_EQ(t->Sent, Strings(10, "PRIVMSG #a :tick"));
    EXPECT_TRUE(t->client.State().OwnLineEntered);
}

TEST_F(PluginHost, TheEchoOfASentAnswerReachesThePluginsAsAnEvent) {
    Install("ticker.so");
    Install("probe.so");
    P().ScanPlugins();
    // Sorting puts probe.so at 0 and ticker.so at 1, whatever the order of installation.
    P().BotClick(0);
    P().BotClick(1);
    t->client.Settings().Nickname = "me";
    P().PluginTimerTick();
    P().PluginTimerTick();
    ASSERT_EQ(t->Sent, (Strings{"PRIVMSG #a :tick"}));
    const TPluginEvent& e = P().RecentEvents.back();
    EXPECT_EQ(e.Text, "tick");
    EXPECT_EQ(e.Target, "#a");
    EXPECT_EQ(e.Sender, "me");
    EXPECT_EQ(e.Command, "PRIVMSG");
    // The other plugin answered the echo within the same tick; that answer goes out at the next.
    ASSERT_FALSE(P().PluginOutput.empty());
    // rfind with position 0 is a prefix test. The fields are text, target, sender, own nick,
    // command and prefix; the last one is left unchecked here.
    EXPECT_EQ(P().PluginOutput[0].rfind("PRIVMSG #log :tick|#a|me|me|PRIVMSG|", 0), 0u)
        << P().PluginOutput[0];
    P().PluginTimerTick();
    ASSERT_GE(t->Sent.size(), 2u);
    EXPECT_EQ(t->Sent[1].rfind("PRIVMSG #log :tick|#a|me|me|PRIVMSG|", 0), 0u) << t->Sent[1];
}

TEST_F(PluginHost, QueueTimerFollowsTheConnection) {
    EXPECT_FALSE(P().QueueTimerActive());
    P().SetQueueTimerActive(true);
    EXPECT_TRUE(P().QueueTimerActive());
    P().SetQueueTimerActive(false);
    EXPECT_FALSE(P().QueueTimerActive());
}

TEST_F(PluginHost, EventArgumentsReachThePluginAndOnlyTheLastAnswerIsSent) {
    Install("probe.so");
    P().ScanPlugins();
    P().BotClick(0);
    // A plugin holds one pending reply, so the answer to "two" replaces the answer to "one" before
    // a tick can collect it.
    P().NotifyPlugins("one", "#c", "bob", "me", "PRIVMSG", "bob!u@h");
    P().NotifyPlugins("two", "#c", "ann", "me", "NOTICE", "ann!u@h");
    // An event the plugin does not answer keeps the pending answer.
    P().NotifyPlugins("quiet", "#log", "ann", "me", "PRIVMSG", "ann!u@h");
    EXPECT_TRUE(P().PluginList()[0].ReplyPending);
    P().PluginTimerTick(); // the pending reply moves to the output
    EXPECT_TRUE(t->Sent.empty());
    P().PluginTimerTick();
    EXPECT_EQ(t->Sent, (Strings{"PRIVMSG #log :two|#c|ann|me|NOTICE|ann!u@h"}));
}

TEST_F(PluginHost, ABusyPluginGetsTheEventLaterWithoutOwnNick) {
    Install("probe.so");
    P().ScanPlugins();
    P().BotClick(0);
    // Set by hand to imitate a call still in progress: NotifyPlugins then queues events for this
    // plugin instead of calling it.
    P().PluginList()[0].Busy = true;
    EXPECT_TRUE(P().AnyPluginBusy());
    P().NotifyPlugins("hi", "#c", "bob", "me", "PRIVMSG", "bob!u@h");
    P().NotifyPlugins("ho", "#c", "bob", "me", "PRIVMSG", "bob!u@h");
    ASSERT_EQ(P().PluginList()[0].EventQueue.size(), 2u);
    EXPECT_FALSE(P().PluginList()[0].ReplyPending);
    // Busy plugins are skipped by the timer too.
    P().PluginTimerTick();
    EXPECT_TRUE(P().PluginOutput.empty());

    P().PluginList()[0].Busy = false;
    // A free plugin gets one queued event per tick, and its answer reaches the output in that same
    // tick. The next tick sends "hi" and handles "ho", and the one after sends "ho". The own-nick
    // field stays empty for queued events.
    P().PluginTimerTick();
    EXPECT_EQ(P().PluginOutput, (Strings{"PRIVMSG #log :hi|#c|bob||PRIVMSG|bob!u@h"}));
    P().PluginTimerTick();
    P().PluginTimerTick();
    EXPECT_EQ(t->Sent, (Strings{"PRIVMSG #log :hi|#c|bob||PRIVMSG|bob!u@h",
                                "PRIVMSG #log :ho|#c|bob||PRIVMSG|bob!u@h"}));
    EXPECT_TRUE(P().PluginList()[0].EventQueue.empty());
}

TEST_F(PluginHost, ACallOverTwoSecondsNamesThePluginInTheServerWindow) {
    Install("zeta.so");
    Install("probe.so");
    P().ScanPlugins();
    P().BotClick(Item("zeta.so"));
    // Drops the notice from enabling the plugin, so that only timing notices are counted.
    Shown.clear();
    P().NotifyPlugins("quick", "#c", "bob", "me", "PRIVMSG", "p");
    EXPECT_TRUE(Shown.empty());
    P().NotifyPlugins("!sleep", "#c", "bob", "me", "PRIVMSG", "p");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].first, t->client.ServerWindowName());
    // The prefix stops after "2." because the decimals vary; a call of three seconds or more would
    // fail here.
    EXPECT_EQ(Shown[0].second.rfind(Tag() + "* Plugin 'zeta.so' took 2.", 0), 0u) << Shown[0].second;
    EXPECT_NE(Shown[0].second.find(" s to answer"), std::string::npos) << Shown[0].second;
}

TEST_F(PluginHost, AnExceptionOutOfAnswerIsAnEmptyAnswerAndThePluginStaysOn) {
    Install("probe.so");
    P().ScanPlugins();
    P().BotClick(0);
    P().NotifyPlugins("!throw", "#c", "bob", "me", "PRIVMSG", "p");
    EXPECT_FALSE(P().PluginList()[0].ReplyPending);
    EXPECT_FALSE(P().AnyPluginBusy());
    EXPECT_TRUE(P().ItemTicked(0));
    // Two ticks are enough for an answer to be sent, so an empty Sent means there was none.
    P().PluginTimerTick();
    P().PluginTimerTick();
    EXPECT_TRUE(t->Sent.empty());
    P().NotifyPlugins("ok", "#c", "bob", "me", "PRIVMSG", "p");
    P().PluginTimerTick();
    P().PluginTimerTick();
    EXPECT_EQ(t->Sent, (Strings{"PRIVMSG #log :ok|#c|bob|me|PRIVMSG|p"}));
}

TEST_F(PluginHost, DisablePluginsBlocksEveryWayOfSwitching) {
    Install("alpha.so");
    P().ScanPlugins();
    // Switched on before the setting blocks it, so the attempts to switch off have something to
    // change.
    P().BotClick(0);
    t->client.Settings().DisablePlugins = true;
    Shown.clear();
    P().BotClick(0);
    P().DisablePluginByName("alpha");
    P().DisableAllPlugins();
    EXPECT_TRUE(P().ItemTicked(0));
    // Unloading at shutdown ignores the setting and shows no notice. It leaves the item off, so
    // the attempts to enable it can be tested.
    P().UnloadAll();
    t->client.Settings().LastPlugins = {"alpha.so"};
    P().EnablePluginByName("alpha");
    P().ReenablePlugins();
    EXPECT_FALSE(P().ItemTicked(0));
    EXPECT_TRUE(Shown.empty());
}

TEST_F(PluginHost, NamesGivenByCommandMatchCaptionsOnly) {
    Install("Alpha.so");
    Install("beta.so");
    P().ScanPlugins();
    P().EnablePluginByName("nothere");
    // A path is not reduced to its file name, so it matches no caption.
    P().EnablePluginByName("../alpha");
    EXPECT_TRUE(P().TickedCaptions().empty());
    P().EnablePluginByName(" ALPHA.SO ");
    P().EnablePluginByName("alpha"); // already on: stays on
    P().EnablePluginByName("beta");
    EXPECT_EQ(P().TickedCaptions(), "alpha.so,beta.so");
    P().DisablePluginByName("beta");
    // Unlike a click, disabling by name does not toggle: the second call leaves the plugin off.
    P().DisablePluginByName("beta");
    EXPECT_EQ(P().TickedCaptions(), "alpha.so");
    P().EnablePluginByName("beta");
    P().DisableAllPlugins();
    EXPECT_EQ(P().TickedCaptions(), "");
}

TEST_F(PluginHost, WelcomeSwitchesOnTheLastPlugins) {
    Install("alpha.so");
    Install("beta.so");
    Install("gamma.so");
    P().ScanPlugins();
    P().BotClick(2);
    // Case does not matter, and a name without an item is passed over.
    t->client.Settings().LastPlugins = {"GAMMA.so", "beta.so", "missing.so"};
    P().ReenablePlugins();
    // gamma was on already and is not clicked off.
    EXPECT_EQ(P().TickedCaptions(), "beta.so,gamma.so");
}

TEST_F(PluginHost, ALibraryWithoutAnswerIsTickedButNeverCalled) {
    Install("quiet.so", "test_no_answer.so");
    P().ScanPlugins();
    P().BotClick(0);
    EXPECT_TRUE(P().ItemTicked(0));
    // The check mark depends on the library loading, not on its exporting an answer function. Code
    // that calls a ticked plugin must therefore allow for a null AnswerEntry.
    EXPECT_NE(P().PluginList()[0].Module, nullptr);
    EXPECT_EQ(P().PluginList()[0].AnswerEntry, nullptr);
    EXPECT_EQ(Shown.size(), 1u);
    P().NotifyPlugins("x", "#c", "bob", "me", "PRIVMSG", "p");
    P().PluginTimerTick();
    P().PluginTimerTick();
    EXPECT_TRUE(t->Sent.empty());
    EXPECT_FALSE(P().PluginList()[0].Busy);
}

TEST_F(PluginHost, AFileThatIsNoLibraryStaysUntickedSilently) {
    QFile bad(Dir() + "x.so");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is not an ELF object\n");
    bad.close();
    P().ScanPlugins();
    ASSERT_EQ(P().ItemCount(), 1);
    P().BotClick(0);
    EXPECT_FALSE(P().ItemTicked(0));
    EXPECT_TRUE(Shown.empty());
    // A file gone since the scan fails the same way.
    Install("gone.so");
    P().ScanPlugins();
    ASSERT_TRUE(QFile::remove(Dir() + "gone.so"));
    // Index 0 is now gone.so, which sorts before x.so.
    P().BotClick(0);
    EXPECT_FALSE(P().ItemTicked(0));
    EXPECT_TRUE(Shown.empty());
}

TEST_F(PluginHost, DirectoryChangesArePickedUpUnlessADccWindowIsOpen) {
    Install("alpha.so");
    P().StartUp();
    ASSERT_EQ(Captions(), (Strings{"alpha.so"}));
    // The watcher reports through the event loop, so events are processed in slices of up to 20 ms
    // until the change is flagged or five seconds have passed.
    auto waitForChange = [this] {
        QDeadlineTimer deadline(5000);
        while (!P().DirectoryChangePending() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return P().DirectoryChangePending();
    };

    t->client.State().Connected = true;
    t->client.Transfers().OpenSendWindow();
    ASSERT_TRUE(t->client.Transfers().SendWindowExists());
    Install("beta.so");
    ASSERT_TRUE(waitForChange());
    P().CheckPluginDirectory();
    EXPECT_EQ(Captions(), (Strings{"alpha.so"}));
    t->client.Transfers().SendWindowClosed();
    // The change stayed pending while the window was open, so this check acts on it without
    // another change on disk.
    P().CheckPluginDirectory();
    EXPECT_EQ(Captions(), (Strings{"alpha.so", "beta.so"}));
    EXPECT_FALSE(P().DirectoryChangePending());

    // A rename keeps the count: nothing changes until the count does.
    ASSERT_TRUE(QFile::rename(Dir() + "beta.so", Dir() + "delta.so"));
    ASSERT_TRUE(waitForChange());
    P().CheckPluginDirectory();
    EXPECT_EQ(Captions(), (Strings{"alpha.so", "beta.so"}));
    P().StopDirectoryWatch();
}

TEST_F(PluginHost, ARemovedPluginLeavesTheListButStaysLoadedSilently) {
    Install("alpha.so");
    Install("beta.so");
    P().ScanPlugins();
    P().BotClick(0);
    P().BotClick(1);
    ASSERT_TRUE(QFile::remove(Dir() + "alpha.so"));
    P().ScanPlugins();
    EXPECT_EQ(Captions(), (Strings{"beta.so"}));
    EXPECT_EQ(P().TickedCaptions(), "beta.so");
    P().NotifyPlugins("x", "#c", "bob", "me", "PRIVMSG", "p");
    P().PluginTimerTick();
    P().PluginTimerTick();
    // Both copies would give the same text, so a single line shows that only beta was called.
    EXPECT_EQ(t->Sent, (Strings{"PRIVMSG #log :x|#c|bob|me|PRIVMSG|p"}));
}

TEST_F(PluginHost, AnEmptiedDirectoryHidesTheItemsUntilPluginsReturn) {
    Install("alpha.so");
    P().ScanPlugins();
    P().BotClick(0);
    int menuChanges = 0;
    QObject::connect(&P(), &TPlugins::MenuChanged, [&] { ++menuChanges; });
    ASSERT_TRUE(QFile::rename(Dir() + "alpha.so", home.path() + "/alpha.so"));
    P().ScanPlugins();
    EXPECT_EQ(P().ItemCount(), 0);
    // An empty listing hides the items but keeps the entry, whereas a shorter listing that still
    // has names removes entries.
    EXPECT_EQ(P().PluginList().size(), 1u);
    // The same count again brings the items back with their check marks.
    ASSERT_TRUE(QFile::rename(home.path() + "/alpha.so", Dir() + "alpha.so"));
    P().ScanPlugins();
    EXPECT_EQ(Captions(), (Strings{"alpha.so"}));
    EXPECT_TRUE(P().ItemTicked(0));
    // One change for hiding and one for the return; the first scan and the click came before the
    // connection.
    EXPECT_EQ(menuChanges, 2);
}

TEST_F(PluginHost, ShutdownUnloadsAndEmptiesTheQueues) {
    Install("probe.so");
    P().ScanPlugins();
    P().BotClick(0);
    // Busy makes the event queue up, and the tick below turns it into output, giving UnloadAll
    // something to discard.
    P().PluginList()[0].Busy = true;
    P().NotifyPlugins("hi", "#c", "bob", "me", "PRIVMSG", "p");
    P().PluginList()[0].Busy = false;
    P().PluginTimerTick();
    ASSERT_FALSE(P().PluginOutput.empty());
    P().UnloadAll();
    EXPECT_TRUE(P().PluginOutput.empty());
    // The entry itself survives unloading; only its library handle is cleared.
    EXPECT_EQ(P().PluginList()[0].Module, nullptr);
    EXPECT_EQ(P().TickedCaptions(), "");
}

TEST_F(PluginHost, TheGreeterAnswersThroughTheDispatcher) {
    Install("greeter.so", "greeter.so");
    P().ScanPlugins();
    P().BotClick(0);
    t->client.Settings().Nickname = "me";
    t->Receive(":anna!a@h PRIVMSG #chan :!hello there");
    t->Receive(":bob!b@h PRIVMSG #chan :hello");
    // The first answer is sent before the next command arrives, because a newer answer would
    // replace one still pending.
    P().PluginTimerTick();
    P().PluginTimerTick();
    t->Receive(":bob!b@h PRIVMSG me :!hello");
    P().PluginTimerTick();
    P().PluginTimerTick();
    // Only texts starting with "!hello" are answered. The channel command is answered in the
    // channel, and the one addressed to "me" goes back to its sender, bob.
    EXPECT_EQ(t->Sent, (Strings{"PRIVMSG #chan :Hello, anna!", "PRIVMSG bob :Hello, bob!"}));
}

} // namespace
