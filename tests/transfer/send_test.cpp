// The send window over loopback: the offer, block pacing by acknowledgements, resume, the close
// rule and peers that misbehave.
#include "support/dcc_peers.h"
#include "support/test_client.h"
#include "transfer/send_window.h"
#include "transfer/transfers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Every test has a fresh client that counts as connected and a 5000-byte file whose name contains
// a space. The test body plays the receiving peer through plain sockets, so it decides when, and
// whether, an acknowledgement is sent.
class SendTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.client.State().Connected = true;
        // Replaces the lookup of the machine's addresses, so the offers name loopback on every
        // machine and their text can be compared exactly.
        tr().LocalAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        path = dir.filePath("my file.txt");
        data = Pattern(5000);
        ASSERT_TRUE(WriteFile(path, data));
    }
    void TearDown() override {
        if (tr().SendWindow())
            tr().SendWindow()->Close(true);
        Spin(1);
    }
    TTransfers& tr() { return t.client.Transfers(); }
    // Opens the window, chooses the file, and presses Send on a free port.
    TSendWindow& Offer(int packetIndex = 2) {
        tr().OpenSendWindow();
        TSendWindow& w = *tr().SendWindow();
        w.ChooseFile(path);
        w.Nick = "bob";
        port = FreePort();
        w.Port = std::to_string(port);
        w.PacketIndex = packetIndex;
        w.SendClicked();
        return w;
    }

    TestClient t;
    QTemporaryDir dir;
    QString path;
    QByteArray data;
    int port = 0;
};

} // namespace

TEST_F(SendTest, OffersTheFileWithNoticeThenCtcp) {
    TSendWindow& w = Offer();
    ASSERT_EQ(t.Sent.size(), 2u);
    const std::string p = std::to_string(port);
    // The space in the file name becomes an underscore, because spaces separate the fields of an
    // offer. The notice shows the address in dotted form, the request after it as the decimal
    // number 2130706433.
    EXPECT_EQ(t.Sent[0], "NOTICE bob :DCC SEND FILE=my_file.txt HOST=127.0.0.1:" + p + " SIZE=5000");
    EXPECT_EQ(t.Sent[1], "PRIVMSG bob :\x01"
                         "DCC SEND my_file.txt 2130706433 " +
                             p + " 5000\x01");
    EXPECT_FALSE(w.ControlsEnabled);
    EXPECT_TRUE(w.Listening());
}

TEST_F(SendTest, BlocksGoOutOnePerAcknowledgementAndTheConnectionClosesAtTheSize) {
    TSendWindow& w = Offer(2);
    int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    std::string got = ReadExactly(fd, 2048);
    ASSERT_EQ(got.size(), 2048u);
    // Nothing more comes before the acknowledgement.
    WaitFor([] { return false; }, 150);
    // A timeout of 0 only asks whether something is there now. The wait before it always runs its
    // full 150 ms, because its condition is never true, and gives a block sent too early the time
    // to show up.
    EXPECT_FALSE(Readable(fd, 0));
    WriteAllTo(fd, Ack(2048));
    std::string second;
    EXPECT_TRUE(WaitFor([&] {
        // Reads in short slices and collects the parts, since a block may arrive in several
        // pieces. Asking only for what is still missing keeps bytes of a later block out of this
        // one.
        second += ReadExactly(fd, 2048 - second.size(), 5);
        return second.size() == 2048;
    }));
    WaitFor([] { return false; }, 100);
    EXPECT_FALSE(Readable(fd, 0));
    WriteAllTo(fd, Ack(4096));
    std::string third;
    EXPECT_TRUE(WaitFor([&] {
        third += ReadExactly(fd, 904 - third.size(), 5);
        return third.size() == 904;
    }));
    // Closed without waiting for the last acknowledgement.
    EXPECT_TRUE(WaitFor([&] { return ClosedWithin(fd, 5); }));
    ::close(fd);
    EXPECT_EQ(QByteArray::fromStdString(got + second + third), data);
    EXPECT_TRUE(WaitFor([&] { return w.CloseAllowed; }));
    EXPECT_EQ(w.Status, "Transfer complete");
    EXPECT_TRUE(w.ControlsEnabled);
    EXPECT_EQ(w.Progress, 100);
    // Completion resets the count for a next transfer while Progress stays at 100. The port is
    // given up as well, so the connection attempt below has to fail.
    EXPECT_EQ(w.BytesSent, 0);
    EXPECT_FALSE(w.Listening());
    EXPECT_LT(ConnectLoopback(port), 0);
}

TEST_F(SendTest, ResumeFrom3000AnswersWithAcceptanceAndSendsTheRestAsOneBlock) {
    TSendWindow& w = Offer(2);
    t.Sent.clear();
    tr().DccReply = {"my_file.txt", std::to_string(port), "3000", "bob"};
    tr().DccResumePosition = 3000;
    // Must come before the peer connects, because the position decides where the first block
    // starts. The answer repeats the position, and the progress begins at 3000 / 5000 = 60%. The
    // remaining 2000 bytes fit into one block of 2048.
    tr().AcceptResume();
    ASSERT_EQ(t.Sent.size(), 1u);
    EXPECT_EQ(t.Sent[0], "PRIVMSG bob :\x01"
                         "DCC ACCEPT my_file.txt " +
                             std::to_string(port) + " 3000\x01");
    EXPECT_EQ(tr().TransferPercent, 60);
    EXPECT_EQ(w.Progress, 60);
    int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    std::string rest = ReadExactly(fd, 2000);
    EXPECT_EQ(QByteArray::fromStdString(rest), data.mid(3000));
    EXPECT_TRUE(WaitFor([&] { return ClosedWithin(fd, 5); }));
    ::close(fd);
    EXPECT_TRUE(WaitFor([&] { return w.CloseAllowed; }));
    EXPECT_EQ(w.Status, "Transfer complete");
}

TEST_F(SendTest, ResumeRequestsThatMustNotBeAnswered) {
    struct Case {
        std::string position, nick;
        bool portMatches;
    } cases[] = {
        {"5001", "bob", true},     // beyond the end of the file
        {"3000", "mallory", true}, // not the nickname the file is offered to
        {"3000", "bob", false},    // not the port of the offer
    };
    TSendWindow& w = Offer();
    for (const auto& c : cases) {
        t.Sent.clear();
        tr().DccReply = {"my_file.txt", std::to_string(c.portMatches ? port : port + 1), c.position, c.nick};
        // A request that does not fit is dropped without an answer. The one offer stays open
        // through all the cases, so the real peer can still connect afterwards.
        tr().AcceptResume();
        EXPECT_TRUE(t.Sent.empty()) << c.position << " " << c.nick;
    }
    EXPECT_TRUE(w.Listening());
}

TEST_F(SendTest, ResumeAtTheVeryEndCompletesAtOnce) {
    TSendWindow& w = Offer();
    // 5000 is the last position allowed, one less than the refused 5001. No byte is left to send,
    // so the connection is closed as soon as it is made and the transfer counts as complete.
    tr().DccReply = {"my_file.txt", std::to_string(port), "5000", "bob"};
    tr().AcceptResume();
    int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WaitFor([&] { return ClosedWithin(fd, 5); }));
    ::close(fd);
    EXPECT_TRUE(WaitFor([&] { return w.CloseAllowed; }));
}

TEST_F(SendTest, SecondConnectionIsTurnedAwayWithoutDisturbingTheFirst) {
    TSendWindow& w = Offer(0);
    int fd = ConnectLoopback(port);
    ASSERT_EQ(ReadExactly(fd, 512).size(), 512u);
    int intruder = ConnectLoopback(port);
    ASSERT_GE(intruder, 0);
    EXPECT_TRUE(WaitFor([&] { return ClosedWithin(intruder, 5); }));
    ::close(intruder);
    EXPECT_EQ(w.RefusedConnections(), 1);
    std::string all(data.constData(), 512);
    // Packet index 0 gives blocks of 512 bytes. Each acknowledgement is the total received so far,
    // and the last block has 5000 - 9 * 512 = 392 bytes. That one is not acknowledged, since the
    // loop ends once everything is there.
    while (all.size() < 5000u) {
        WriteAllTo(fd, Ack(static_cast<uint32_t>(all.size())));
        std::string piece = ReadExactly(fd, std::min<size_t>(512, 5000 - all.size()));
        ASSERT_FALSE(piece.empty());
        all += piece;
    }
    EXPECT_EQ(QByteArray::fromStdString(all), data);
    ::close(fd);
    EXPECT_TRUE(WaitFor([&] { return w.CloseAllowed; }));
}

TEST_F(SendTest, PeerLeavingEarlyResetsAndTheNextConnectionStartsAgain) {
    TSendWindow& w = Offer(2);
    int fd = ConnectLoopback(port);
    ASSERT_EQ(ReadExactly(fd, 2048).size(), 2048u);
    EXPECT_TRUE(WaitFor([&] { return w.BytesSent == 2048; }));
    ::close(fd);
    // An orderly close by the peer in mid-file resets the count and frees the controls, but the
    // offer still listens. CloseAllowed stays false because nothing was completed.
    EXPECT_TRUE(WaitFor([&] { return w.ControlsEnabled && w.BytesSent == 0; }));
    EXPECT_TRUE(w.Listening());
    EXPECT_FALSE(w.CloseAllowed);
    // The peer may come back and gets the file from the start.
    fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    std::string again = ReadExactly(fd, 2048);
    EXPECT_EQ(QByteArray::fromStdString(again), data.left(2048));
    ::close(fd);
}

TEST_F(SendTest, HiddenWhileRunningAndCancelClosesEvenWhenThePeerStalls) {
    TSendWindow& w = Offer(2);
    int fd = ConnectLoopback(port);
    ASSERT_EQ(ReadExactly(fd, 2048).size(), 2048u);
    // Until something has been sent the plain Close does nothing, so the test waits for the first
    // status before it tries to hide the window.
    ASSERT_TRUE(WaitFor([&] { return !w.Status.empty(); }));
    bool visible = true;
    w.OnVisible = [&](bool shown) { visible = shown; };
    w.Close(false);
    EXPECT_FALSE(visible);
    EXPECT_TRUE(tr().SendWindowHidden);
    EXPECT_EQ(tr().HiddenStatusText(), w.Status);
    // 2048 bytes are 2K, and 2048 / 5000 = 40.96% is shown as 41%. Only the beginning is compared,
    // because the speed that follows depends on timing.
    EXPECT_EQ(tr().HiddenStatusText().rfind("2K (41%) ", 0), 0u) << tr().HiddenStatusText();
    tr().RestoreTransferWindows();
    EXPECT_TRUE(visible);
    EXPECT_FALSE(tr().SendWindowHidden);
    // The peer never acknowledges; Cancel still closes at once.
    w.Port = "4242";
    w.PacketIndex = 3;
    w.Close(true);
    EXPECT_FALSE(tr().SendWindowExists());
    EXPECT_FALSE(tr().DccWindowOpen());
    EXPECT_TRUE(ClosedWithin(fd, 2000));
    ::close(fd);
    EXPECT_EQ(t.client.Settings().DefaultPort, 4242);
    EXPECT_EQ(t.client.Settings().PacketSize, 3);
    EXPECT_EQ(tr().LastSendNick, "bob");
    EXPECT_EQ(tr().LastSendFile, path);
    // The next window starts from what was kept.
    tr().OpenSendWindow();
    ASSERT_TRUE(tr().SendWindow());
    EXPECT_EQ(tr().SendWindow()->Nick, "bob");
    EXPECT_EQ(tr().SendWindow()->File, path);
    EXPECT_EQ(tr().SendWindow()->Port, "4242");
}

TEST_F(SendTest, CloseBeforeAnythingWasSentDoesNothing) {
    TSendWindow& w = Offer();
    // The offer is out but no peer has connected, so there is no progress worth hiding and the
    // offer is not withdrawn either. Cancel would be needed for that.
    w.Close(false);
    EXPECT_TRUE(tr().SendWindowExists());
    EXPECT_FALSE(tr().SendWindowHidden);
}

TEST_F(SendTest, SendDoesNothingWithoutNickFileOrAFreePort) {
    tr().OpenSendWindow();
    TSendWindow& w = *tr().SendWindow();
    w.ChooseFile(path);
    w.Port = std::to_string(FreePort());
    w.Nick = "";
    w.SendClicked();
    EXPECT_TRUE(t.Sent.empty());
    w.Nick = "bob";
    w.Port = "17x";
    w.SendClicked();
    EXPECT_TRUE(t.Sent.empty());
    // A port already in use.
    TScriptedSender holder([](int) {});
    w.Port = std::to_string(holder.Port());
    w.SendClicked();
    EXPECT_TRUE(t.Sent.empty());
    EXPECT_TRUE(w.ControlsEnabled);
}

TEST_F(SendTest, AFileThatCannotBeOpenedEmptiesTheFieldAndLocksTheControls) {
    tr().OpenSendWindow();
    TSendWindow& w = *tr().SendWindow();
    w.ChooseFile(dir.filePath("missing"));
    EXPECT_TRUE(w.File.isEmpty());
    EXPECT_FALSE(w.ControlsEnabled);
}

TEST_F(SendTest, OnlyOneTransferWindowAndOnlyWhileConnected) {
    tr().OpenSendWindow();
    TSendWindow* first = tr().SendWindow();
    tr().OpenSendWindow();
    EXPECT_EQ(tr().SendWindow(), first);
    // Closed first, so that the next attempt can fail only because of the missing connection and
    // not because a window is already open.
    first->Close(true);
    t.client.State().Connected = false;
    tr().OpenSendWindow();
    EXPECT_FALSE(tr().SendWindowExists());
}

TEST_F(SendTest, NickComesFromTheNicknameMenuOnlyFromThere) {
    tr().LastSendNick = "carol";
    tr().OpenSendWindow("dave", true);
    EXPECT_EQ(tr().SendWindow()->Nick, "dave");
    tr().SendWindow()->Close(true);
    // Set again because closing the window stored its nickname, "dave", as the last one. Without
    // this the second half could not tell the argument from the remembered name.
    tr().LastSendNick = "carol";
    tr().OpenSendWindow("dave", false);
    EXPECT_EQ(tr().SendWindow()->Nick, "carol");
}

TEST_F(SendTest, EveryPacketSizeDeliversTheFileIntact) {
    // The block size in bytes behind each packet index. The file is enlarged to 20000 bytes so
    // that even the largest size needs several blocks: 8192 + 8192 + 3616.
    const int sizes[5] = {512, 1024, 2048, 4096, 8192};
    data = Pattern(20000, 3);
    ASSERT_TRUE(WriteFile(path, data));
    for (int i = 0; i < 5; ++i) {
        TSendWindow& w = Offer(i);
        int fd = ConnectLoopback(port);
        std::string all;
        while (all.size() < static_cast<size_t>(data.size())) {
            // The first block comes without any acknowledgement. Each later one is released by the
            // total received so far.
            if (!all.empty())
                WriteAllTo(fd, Ack(static_cast<uint32_t>(all.size())));
            size_t want = std::min<size_t>(sizes[i], data.size() - all.size());
            std::string piece = ReadExactly(fd, want);
            ASSERT_EQ(piece.size(), want) << sizes[i];
            all += piece;
        }
        EXPECT_EQ(QByteArray::fromStdString(all), data) << sizes[i];
        ::close(fd);
        EXPECT_TRUE(WaitFor([&] { return w.CloseAllowed; }));
        // OpenSendWindow keeps a window that is already open, so it has to go before the next size
        // gets a fresh one.
        w.Close(true);
        t.Sent.clear();
    }
}

TEST_F(SendTest, AConnectionResetShowsTransferError) {
    TSendWindow& w = Offer(2);
    int fd = ConnectLoopback(port);
    ASSERT_EQ(ReadExactly(fd, 2048).size(), 2048u);
    ASSERT_TRUE(WaitFor([&] { return w.BytesSent == 2048; }));
    // Lingering switched on with a time of 0 makes close() reset the connection instead of ending
    // it in an orderly way. That is the difference from
    // PeerLeavingEarlyResetsAndTheNextConnectionStartsAgain, where no error is expected.
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    WriteAllTo(fd, std::string("\x00\x00", 2)); // half an acknowledgement, then a reset
    ::close(fd);
    EXPECT_TRUE(WaitFor([&] { return w.Status == "Transfer error!"; }));
    EXPECT_TRUE(w.ControlsEnabled);
    EXPECT_EQ(w.BytesSent, 0);
    EXPECT_TRUE(w.Listening()); // a new attempt may connect
}
