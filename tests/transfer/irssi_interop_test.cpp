// DCC with a real irssi through a local ngircd: files both ways, fresh and resumed, compared byte
// for byte.
#include "irc_peers.h"
#include "support/dcc_peers.h"
#include "support/ngircd_peer.h"
#include "support/test_client.h"
#include "transfer/receive_window.h"
#include "transfer/send_window.h"
#include "transfer/transfers.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One server and one irssi serve the whole suite because starting them is slow, while the client,
// its connection and its directories are new for each test. Files left in irssi's download
// directory therefore outlive a test, and each test uses a file name of its own.
class IrssiDcc : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new NgircdPeer;
        irssi = new TIrssiPeer;
        // Irssi is started only if the server is up, as it needs the port. A failure here is just
        // noted, and SetUp then skips each test instead of failing it.
        if (!server->Start() || !irssi->Start(server->Port(), "irssipeer"))
            skipReason = "ngircd, irssi or tmux is missing";
    }
    static void TearDownTestSuite() {
        // Irssi goes first, while the server it is connected to still exists.
        delete irssi;
        delete server;
        irssi = nullptr;
        server = nullptr;
    }
    void SetUp() override {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        // Files received without a question land here, which is where the AutoGet tests look for
        // them.
        qputenv("QUORVEL_HOME", home.path().toLocal8Bit());
        // The client makes no connection of its own. It is only told that it is connected, and the
        // bridge carries its lines.
        t.client.State().Connected = true;
        // Offers must name an address that irssi can reach, and here both ends are on the loopback
        // interface.
        tr().LocalAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        bridge = std::make_unique<TIrcBridge>(tr());
        ASSERT_TRUE(bridge->Connect(server->Port(), "quorvel"));
        t.client.Link().SetTestSink([this](const std::string& line) { return bridge->Write(line); });
        bridge->Write("JOIN #t");
        // irssi is on the server once its nick is in use there.
        ASSERT_TRUE(WaitFor(
            [&] {
                // Clearing in each round keeps an older answer from counting. The server replies
                // with 303 even when the nick is absent, so the nick has to be seen as well.
                bridge->Lines.clear();
                bridge->Write("ISON irssipeer");
                return WaitFor([&] { return bridge->Seen(" 303 ") && bridge->Seen("irssipeer"); }, 300);
            },
            15000))
            << irssi->Screen().toStdString();
    }
    void TearDown() override {
        if (tr().SendWindow())
            tr().SendWindow()->Close(true);
        if (tr().ReceiveWindow())
            tr().ReceiveWindow()->Close(true);
        Spin(1);
        // The bridge is declared after the client and so destroyed before it. Without this
        // replacement, a line sent by the client while it is being destroyed would reach a bridge
        // that is gone.
        t.client.Link().SetTestSink([](const std::string&) { return true; });
    }
    TTransfers& tr() { return t.client.Transfers(); }

    // Offers path to irssi and waits for the send window to report completion.
    void SendToIrssi(const QString& path) {
        tr().OpenSendWindow();
        ASSERT_TRUE(tr().SendWindow());
        TSendWindow& w = *tr().SendWindow();
        w.ChooseFile(path);
        w.Nick = "irssipeer";
        w.Port = std::to_string(FreePort());
        w.SendClicked();
        // An ASSERT that fails in this helper leaves only the helper. The calling test carries on
        // and reports its own failures too.
        ASSERT_TRUE(WaitFor([&] { return w.CloseAllowed; }, 30000)) << irssi->Screen().toStdString();
        EXPECT_EQ(w.Status, "Transfer complete");
        // Status has to be read before this, because a forced close takes the window away and
        // leaves w dangling.
        w.Close(true);
    }

    static NgircdPeer* server;
    static TIrssiPeer* irssi;
    static std::string skipReason;
    QTemporaryDir home;
    QTemporaryDir work;
    TestClient t;
    std::unique_ptr<TIrcBridge> bridge;
};

NgircdPeer* IrssiDcc::server = nullptr;
TIrssiPeer* IrssiDcc::irssi = nullptr;
std::string IrssiDcc::skipReason;

} // namespace

TEST_F(IrssiDcc, IrssiGetsAFileFromUs) {
    QByteArray data = Pattern(300000, 21);
    QString path = work.filePath("to_irssi.bin");
    ASSERT_TRUE(WriteFile(path, data));
    SendToIrssi(path);
    const QString got = irssi->DownloadDir() + "/to_irssi.bin";
    // Our side may be finished while irssi is still writing its last bytes, so the file is polled
    // and not read once.
    EXPECT_TRUE(WaitFor([&] { return ReadFile(got) == data; }, 10000)) << irssi->Screen().toStdString();
}

TEST_F(IrssiDcc, IrssiResumesAPartialFileFromUs) {
    QByteArray data = Pattern(250000, 22);
    QString path = work.filePath("resume_irssi.bin");
    ASSERT_TRUE(WriteFile(path, data));
    const QString got = irssi->DownloadDir() + "/resume_irssi.bin";
    // Irssi already holds the first 120000 of 250000 bytes, which makes it ask for a resume. Since
    // the part is a true prefix, the final comparison fails if sending goes on from a wrong
    // position.
    ASSERT_TRUE(WriteFile(got, data.left(120000)));
    SendToIrssi(path);
    EXPECT_TRUE(bridge->Seen("DCC RESUME resume_irssi.bin")) << irssi->Screen().toStdString();
    EXPECT_TRUE(WaitFor([&] { return ReadFile(got) == data; }, 10000)) << irssi->Screen().toStdString();
}

TEST_F(IrssiDcc, WeGetAFileFromIrssiWithAutoGet) {
    t.client.Settings().AutoGet = true;
    QByteArray data = Pattern(200000, 23);
    QString path = irssi->Home() + "/from_irssi.bin";
    ASSERT_TRUE(WriteFile(path, data));
    irssi->Command("/dcc send quorvel " + path);
    // Waiting for the offer first tells an irssi that never sent it apart from a transfer that got
    // stuck.
    ASSERT_TRUE(WaitFor([&] { return bridge->Seen("DCC SEND from_irssi.bin"); }, 15000))
        << irssi->Screen().toStdString();
    // With AutoGet the window closes itself once the file is complete.
    ASSERT_TRUE(WaitFor([&] { return !tr().ReceiveWindowExists(); }, 30000)) << irssi->Screen().toStdString();
    EXPECT_EQ(ReadFile(home.filePath("from_irssi.bin")), data);
}

TEST_F(IrssiDcc, WeResumeAFileFromIrssiChosenInTheSaveDialog) {
    t.client.Settings().AutoGet = false;
    QByteArray data = Pattern(220000, 24);
    QString path = irssi->Home() + "/resume_from_irssi.bin";
    ASSERT_TRUE(WriteFile(path, data));
    const QString target = work.filePath("saved.bin");
    ASSERT_TRUE(WriteFile(target, data.left(50000)));
    // The path and the answer must be ready before the offer is made, because the questions come
    // up while it is being handled.
    t.host.SavePaths = {target};
    t.host.Answers = {TAnswer::Yes}; // resume
    irssi->Command("/dcc send quorvel " + path);
    ASSERT_TRUE(WaitFor([&] { return tr().ReceiveWindowExists(); }, 15000)) << irssi->Screen().toStdString();
    TReceiveWindow& w = *tr().ReceiveWindow();
    ASSERT_TRUE(WaitFor([&] { return w.CloseAllowed; }, 30000)) << irssi->Screen().toStdString();
    // Without AutoGet the window stays open after the last byte, so its status can still be read
    // here.
    EXPECT_EQ(w.Status, "Transfer complete");
    EXPECT_TRUE(bridge->Seen("DCC ACCEPT"));
    // One question in all: nothing besides the choice between resuming and overwriting was asked.
    ASSERT_EQ(t.host.Questions.size(), 1u);
    EXPECT_EQ(t.host.Questions[0].Text, "Resume transfer (YES) or overwrite file (NO)?");
    EXPECT_EQ(ReadFile(target), data);
}

TEST_F(IrssiDcc, IrssiResumesAfterWeInterruptedTheSend) {
    // Large enough that cancelling after one megabyte falls in the middle of the transfer.
    QByteArray data = Pattern(8 * 1000 * 1000, 25);
    QString path = work.filePath("interrupted_send.bin");
    ASSERT_TRUE(WriteFile(path, data));
    const QString got = irssi->DownloadDir() + "/interrupted_send.bin";
    // First attempt with small packets, cancelled once a megabyte has gone out.
    tr().OpenSendWindow();
    TSendWindow* w = tr().SendWindow();
    ASSERT_TRUE(w);
    w->ChooseFile(path);
    w->Nick = "irssipeer";
    w->Port = std::to_string(FreePort());
    w->PacketIndex = 0;
    w->SendClicked();
    ASSERT_TRUE(WaitFor([&] { return w->BytesSent >= 1000000; }, 20000)) << irssi->Screen().toStdString();
    w->Close(true);
    ASSERT_FALSE(tr().SendWindowExists());
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(got).size() > 0; }, 5000));
    Spin(300); // irssi notices the closed connection
    // Measured only after the pause, when irssi should have stopped writing. It can be less than
    // BytesSent, as bytes handed to the socket need not have arrived.
    const qint64 partial = QFileInfo(got).size();
    ASSERT_GT(partial, 0);
    // A file that was already complete would leave nothing to resume, and the test would prove
    // nothing.
    ASSERT_LT(partial, data.size());
    // The second offer is resumed by irssi from what it holds.
    tr().OpenSendWindow();
    // The first window went away when it was closed, so the pointer has to be fetched again.
    w = tr().SendWindow();
    ASSERT_TRUE(w);
    w->ChooseFile(path);
    w->Nick = "irssipeer";
    w->Port = std::to_string(FreePort());
    // A different packet setting from the first attempt: the resume depends on the byte position
    // and not on how the earlier part was cut up.
    w->PacketIndex = 4;
    w->SendClicked();
    ASSERT_TRUE(WaitFor([&] { return w->CloseAllowed; }, 60000)) << irssi->Screen().toStdString();
    EXPECT_TRUE(bridge->Seen("DCC RESUME interrupted_send.bin"));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(got) == data; }, 10000)) << irssi->Screen().toStdString();
}

TEST_F(IrssiDcc, AutoGetAfterACancelledReceiveKeepsThePartAndSavesBesideIt) {
    t.client.Settings().AutoGet = true;
    // The size keeps the transfer running long enough to be cancelled after the first megabyte.
    QByteArray data = Pattern(48 * 1000 * 1000, 26);
    QString path = irssi->Home() + "/interrupted_get.bin";
    ASSERT_TRUE(WriteFile(path, data));
    const QString local = home.filePath("interrupted_get.bin");
    irssi->Command("/dcc send quorvel " + path);
    ASSERT_TRUE(WaitFor(
        [&] { return tr().ReceiveWindow() && tr().ReceiveWindow()->BytesReceived >= 1000000; }, 20000))
        << irssi->Screen().toStdString();
    tr().ReceiveWindow()->Close(true);
    ASSERT_FALSE(tr().ReceiveWindowExists());
    const qint64 partial = QFileInfo(local).size();
    // The window had counted a million bytes before it was closed, and closing must not lose any
    // of them on their way to the file.
    ASSERT_GE(partial, 1000000);
    ASSERT_LT(partial, data.size());
    const QByteArray part = ReadFile(local);
    EXPECT_EQ(part, data.left(static_cast<int>(partial)));
    Spin(300); // irssi notices the closed connection
    // The check for a resume further down must see only lines that belong to the second offer.
    bridge->Lines.clear();
    // Unasked, the part on disk is neither resumed nor overwritten: the offer lands beside it.
    irssi->Command("/dcc send quorvel " + path);
    // The window has to be seen open before waiting for it to close. Otherwise the second wait
    // would succeed at once, before the offer had even arrived.
    ASSERT_TRUE(WaitFor([&] { return tr().ReceiveWindowExists(); }, 15000)) << irssi->Screen().toStdString();
    ASSERT_TRUE(WaitFor([&] { return !tr().ReceiveWindowExists(); }, 60000)) << irssi->Screen().toStdString();
    EXPECT_FALSE(bridge->Seen("DCC RESUME"));
    EXPECT_EQ(ReadFile(local), part);
    // The number goes in front of the extension, and the new file holds the whole data from its
    // first byte.
    EXPECT_EQ(ReadFile(home.filePath("interrupted_get (1).bin")), data);
}
