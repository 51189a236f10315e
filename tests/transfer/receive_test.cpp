// The receive window against scripted senders on loopback: AutoGet and the save dialog, resume,
// acknowledgements, hostile names and peers.
#include "display/output_pipeline.h"
#include "support/dcc_peers.h"
#include "support/test_client.h"
#include "transfer/receive_window.h"
#include "transfer/transfers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>
#include <unistd.h>

namespace {

const char* kLoopbackNumber = "2130706433";

// Each test gets its own client, an empty home directory and a 5000-byte file for the scripted
// sender to deliver. AutoGet is on by default here, so tests about the save dialog switch it off
// before their offer. TearDown closes a window left open by a failed assertion while the client
// and the directory still exist, because members are destroyed only afterwards.
class ReceiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("QUORVEL_HOME", home.path().toLocal8Bit());
        t.client.State().Connected = true;
        t.client.Settings().AutoGet = true;
        tr().ConnectTimeoutMs = 2000;
        data = Pattern(5000, 11);
    }
    void TearDown() override {
        // The argument true means cancel and ends the window whatever the state of the transfer.
        // With false the outcome depends on that state: the window may close, hide or simply stay.
        if (tr().ReceiveWindow())
            tr().ReceiveWindow()->Close(true);
        Spin(1);
    }
    TTransfers& tr() { return t.client.Transfers(); }
    // Stores the offer in the fields the client reads it from (name, address number, port, size,
    // nickname) and opens the window at once. Tests can check for a window, or for none, directly
    // after the call. The default size is that of data, so a sender delivering data in full
    // completes the transfer.
    void Offer(const std::string& name, int port, int64_t size = 5000, const std::string& nick = "alice") {
        tr().DccOffer = {name, kLoopbackNumber, std::to_string(port), std::to_string(size), nick};
        tr().OpenReceiveWindow();
    }
    QString Home(const QString& name) const { return home.path() + "/" + name; }

    TestClient t;
    QTemporaryDir home;
    QByteArray data;
};

// Sends the pieces, each after the acknowledgement of the one before, and records what came back.
struct TPacedSender {
    // The third argument is the position in data where the first piece begins. A resume test
    // passes 3000 with pieces of 300 and 1700 bytes, so the script ends exactly at 5000.
    TPacedSender(std::vector<int> p, QByteArray d, int from = 0)
        : pieces(std::move(p)), data(std::move(d)), offset(from) {}
    std::vector<int> pieces;
    QByteArray data;
    int offset = 0;
    std::mutex m;
    std::vector<std::string> acks;
    // Called from a sender's script, which works beside the test body, so acks is filled under the
    // mutex. The tests look at acks only after joining the sender, when no more entries can
    // arrive. The lambda holds the script by reference, so the script has to be declared before
    // the sender that uses it.
    void operator()(int fd) {
        int at = offset;
        for (int len : pieces) {
            WriteAllTo(fd, std::string(data.constData() + at, static_cast<size_t>(len)));
            at += len;
            // An acknowledgement is four bytes. If it does not arrive in full within three
            // seconds, whatever came is recorded, and the comparison in the test fails instead of
            // the script hanging.
            std::string a = ReadExactly(fd, 4, 3000);
            std::lock_guard lock(m);
            acks.push_back(a);
        }
    }
};

// Lets a waiting scripted sender go on when the test ends, however it ends.
struct TRelease {
    // Declare it after the sender. Locals are destroyed in reverse order, so the flag is set
    // before the sender goes away, and a script looping on the flag can finish even when an ASSERT
    // leaves the test early.
    std::atomic<bool>& flag;
    ~TRelease() { flag = true; }
};

} // namespace

TEST_F(ReceiveTest, AutoGetReceivesAcknowledgesAndCloses) {
    // The two pieces add up to the offered 5000 bytes, so the second one completes the file, and
    // with AutoGet the window then closes by itself.
    TPacedSender script{{1460, 3540}, data};
    TScriptedSender sender([&](int fd) { script(fd); });
    Offer("a.zip", sender.Port());
    ASSERT_TRUE(WaitFor([&] { return !tr().ReceiveWindowExists(); }));
    sender.Join();
    ASSERT_EQ(script.acks.size(), 2u);
    // Acknowledgements are running totals, highest byte first: 0x05B4 is 1460 and 0x1388 is 5000,
    // not the 3540 bytes of the second piece. The explicit length is needed because the literal
    // begins with a zero byte, which would otherwise end the string at once.
    EXPECT_EQ(script.acks[0], std::string("\x00\x00\x05\xB4", 4));
    EXPECT_EQ(script.acks[1], std::string("\x00\x00\x13\x88", 4));
    EXPECT_EQ(ReadFile(Home("a.zip")), data);
    EXPECT_TRUE(t.Sent.empty());
    EXPECT_EQ(tr().TransferPercent, 100);
}

TEST_F(ReceiveTest, LabelsAndCompletionWithoutAutoClose) {
    t.client.Settings().AutoGet = false;
    // The dialog takes its answer from this list. The saved file gets the chosen name, while the
    // dialog itself is offered the name from the offer, "a.zip".
    t.host.SavePaths.push_back(Home("chosen.bin"));
    TPacedSender script{{300, 4700}, data};
    TScriptedSender sender([&](int fd) { script(fd); });
    Offer("a.zip", sender.Port());
    ASSERT_TRUE(tr().ReceiveWindow());
    // The reference stays valid after completion because the window does not close itself with
    // AutoGet off. It must not be used after the Close below.
    TReceiveWindow& w = *tr().ReceiveWindow();
    EXPECT_EQ(t.host.SaveDialogNames.at(0), "a.zip");
    EXPECT_EQ(w.SenderLabel, "Sender: alice (127.0.0.1)");
    EXPECT_EQ(w.SizeLabel, "Size: 5000 bytes");
    EXPECT_EQ(w.FileLabel.rfind("File: ", 0), 0u);
    ASSERT_TRUE(WaitFor([&] { return w.CloseAllowed; }));
    EXPECT_EQ(w.Status, "Transfer complete");
    EXPECT_EQ(w.Progress, 100);
    sender.Join();
    // 300 is 0x012C, so this first total already needs two bytes and would show a wrong byte
    // order.
    EXPECT_EQ(script.acks.at(0), std::string("\x00\x00\x01\x2C", 4));
    EXPECT_EQ(ReadFile(Home("chosen.bin")), data);
    EXPECT_TRUE(tr().ReceiveWindowExists()); // stays until closed
    // After completion CloseAllowed is set, so even the plain Close really closes the window.
    // Before completion the same call hides it or leaves it open.
    w.Close(false);
    EXPECT_FALSE(tr().ReceiveWindowExists());
}

TEST_F(ReceiveTest, AutoGetSavesBesideAnExistingFileAndNeverResumes) {
    // A partial, a complete and a longer local copy: each stays as it is, and the offer is received
    // under the first free name, without a resume request.
    struct Case {
        int localSize;
        // A further file that already occupies the first numbered name. In the third case "a
        // (1).zip" is taken as well, so the search has to go on to "a (2).zip".
        const char* existing2;
        const char* savedAs;
    } cases[] = {
        {3000, nullptr, "a (1).zip"},
        {5000, nullptr, "a (1).zip"},
        {9000, "a (1).zip", "a (2).zip"},
    };
    for (const auto& c : cases) {
        // Every case begins with an empty directory. A file saved by the case before would take "a
        // (1).zip" and shift the expected name by one.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        // Built with another pattern value than data. In the 5000-byte case both files have the
        // same length, so only the content can show that the local copy was overwritten.
        const QByteArray local = Pattern(c.localSize, 3);
        ASSERT_TRUE(WriteFile(Home("a.zip"), local));
        if (c.existing2)
            ASSERT_TRUE(WriteFile(Home(c.existing2), "keep"));
        t.Sent.clear();
        TPacedSender script{{1000, 4000}, data};
        TScriptedSender sender([&](int fd) { script(fd); });
        Offer("a.zip", sender.Port());
        // An acceptance at 0 (the offer's bytes over the local copy) does nothing.
        tr().DccReply = {"a.zip", std::to_string(sender.Port()), "0", "alice"};
        tr().DccAcceptPosition = 0;
        tr().ResumeReceive();
        ASSERT_TRUE(WaitFor([&] { return !tr().ReceiveWindowExists(); })) << c.localSize;
        sender.Join();
        EXPECT_TRUE(t.Sent.empty()) << c.localSize;
        EXPECT_EQ(ReadFile(Home("a.zip")), local) << c.localSize;
        EXPECT_EQ(ReadFile(Home(c.savedAs)), data) << c.localSize;
        if (c.existing2)
            EXPECT_EQ(ReadFile(Home(c.existing2)), "keep");
    }
}

// The number goes before the last extension only, so "a.tar.gz" becomes "a.tar (1).gz". A name
// without a dot, or with just a leading one, gets the number at its end. A directory takes a name
// just as a file does, and a name that is still free comes back unchanged.
TEST_F(ReceiveTest, FreeNamesBesideExistingFiles) {
    const QString d = home.path();
    ASSERT_TRUE(WriteFile(d + "/a.tar.gz", "x"));
    ASSERT_TRUE(WriteFile(d + "/README", "x"));
    ASSERT_TRUE(WriteFile(d + "/.hidden", "x"));
    ASSERT_TRUE(QDir(d).mkdir("dir.d"));
    // A link to a target that does not exist. Qt's exists() follows links and reports false here,
    // yet opening the name for writing would create the target elsewhere. The name therefore has
    // to count as taken.
    ASSERT_EQ(::symlink("/nonexistent/target", (d + "/link.txt").toLocal8Bit().constData()), 0);
    struct Case {
        const char* name;
        const char* free;
    } cases[] = {
        {"new.bin", "new.bin"},     {"a.tar.gz", "a.tar (1).gz"}, {"README", "README (1)"},
        {".hidden", ".hidden (1)"}, {"dir.d", "dir (1).d"},       {"link.txt", "link (1).txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FreeFileName(d, c.name), d + "/" + c.free) << c.name;
}

TEST_F(ReceiveTest, ResumeAskedInTheDialogGoesOnAfterTheAcceptance) {
    t.client.Settings().AutoGet = false;
    // The local part is a true beginning of data. The script sends only the bytes from 3000 on, so
    // the final comparison with all of data proves that they were appended at the right place.
    ASSERT_TRUE(WriteFile(Home("a.zip"), data.left(3000)));
    t.host.SavePaths = {Home("a.zip")};
    t.host.Answers = {TAnswer::Yes};
    TPacedSender script{{300, 1700}, data, 3000};
    TScriptedSender sender([&](int fd) { script(fd); });
    Offer("a.zip", sender.Port());
    ASSERT_EQ(t.Sent.size(), 1u);
    // The literal is split after \x01 because D and C are hexadecimal digits: written together,
    // the escape would swallow "DCC". The position asked for is the size of the local file, 3000.
    EXPECT_EQ(t.Sent[0], "PRIVMSG alice :\x01"
                         "DCC RESUME a.zip " +
                             std::to_string(sender.Port()) + " 3000\x01");
    Spin(100);
    EXPECT_EQ(sender.Accepted, 0); // no connection before the acceptance
    // The acceptance repeats the name, port and position of the request and adds the nickname it
    // came from. Only when all this fits the waiting window does ResumeReceive connect, as
    // AcceptancesThatAreRefused shows from the other side.
    tr().DccReply = {"a.zip", std::to_string(sender.Port()), "3000", "alice"};
    tr().DccAcceptPosition = 3000;
    tr().ResumeReceive();
    ASSERT_TRUE(WaitFor([&] { return tr().ReceiveWindow() && tr().ReceiveWindow()->CloseAllowed; }));
    sender.Join();
    ASSERT_EQ(script.acks.size(), 2u);
    // Totals count from the start of the file, not from the start of this connection: 3000 + 300 =
    // 3300, then 5000.
    EXPECT_EQ(script.acks[0], Ack(3300));
    EXPECT_EQ(script.acks[1], Ack(5000));
    EXPECT_EQ(ReadFile(Home("a.zip")), data);
}

// One window waits for the acceptance of position 3000 through all the cases, and each reply is
// wrong in one respect. A refused reply must neither connect nor end the waiting, so that a
// genuine acceptance could still follow.
TEST_F(ReceiveTest, AcceptancesThatAreRefused) {
    t.client.Settings().AutoGet = false;
    ASSERT_TRUE(WriteFile(Home("a.zip"), data.left(3000)));
    t.host.SavePaths = {Home("a.zip")};
    t.host.Answers = {TAnswer::Yes};
    TScriptedSender sender([](int) {});
    Offer("a.zip", sender.Port());
    ASSERT_TRUE(tr().ReceiveWindow());
    const std::string p = std::to_string(sender.Port());
    struct Case {
        std::vector<std::string> reply;
        int64_t position;
    } cases[] = {
        {{"a.zip", p, "3001", "alice"}, 3001},                                 // would leave a hole
        {{"a.zip", p, "0", "alice"}, 0},                                       // would write over the file
        {{"a.zip", p, "2999", "alice"}, 2999},                                 // not the position asked for
        {{"a.zip", p, "3000", "mallory"}, 3000},                               // not the sender of the offer
        {{"a.zip", std::to_string(sender.Port() + 1), "3000", "alice"}, 3000}, // another port
    };
    for (const auto& c : cases) {
        tr().DccReply = c.reply;
        tr().DccAcceptPosition = c.position;
        tr().ResumeReceive();
        // Leaves time for a connection that should not happen. Checking Accepted at once could
        // pass merely because the connection had not arrived yet.
        Spin(30);
        EXPECT_EQ(sender.Accepted, 0) << c.reply[2] << " " << c.reply[3];
        EXPECT_TRUE(tr().ReceiveWindow()->WaitingForAccept);
    }
    EXPECT_EQ(ReadFile(Home("a.zip")), data.left(3000));
}

TEST_F(ReceiveTest, SizesUpToFourGigabytesAreTaken) {
    // 32-bit unsigned sizes: 2^31 and 2^32 - 1 open the window; 2^32 does not.
    for (const char* size : {"2147483648", "4294967295"}) {
        // Keeps the connection open for a while without sending anything. Only the handling of the
        // announced size matters here, so no gigabytes have to be transferred.
        TScriptedSender sender([](int fd) { Readable(fd, 200); });
        tr().DccOffer = {std::string("big") + size + ".bin", kLoopbackNumber, std::to_string(sender.Port()),
                         size, "alice"};
        tr().OpenReceiveWindow();
        ASSERT_TRUE(tr().ReceiveWindow()) << size;
        // Both sizes exceed the largest signed 32-bit number, 2147483647. A narrower field would
        // show them as negative or cut off, hence the comparison in 64 bits.
        EXPECT_EQ(tr().ReceiveWindow()->OfferedSize, std::stoll(size));
        EXPECT_EQ(tr().ReceiveWindow()->SizeLabel, std::string("Size: ") + size + " bytes");
        ASSERT_TRUE(WaitFor([&] { return sender.Accepted == 1; })) << size;
        // Needed before the next size: while a receive window is open, a further offer does not
        // get one of its own.
        tr().ReceiveWindow()->Close(true);
    }
}

// Only the last part of an offered name is used. Both kinds of slash separate parts, and a drive
// prefix is dropped too, so "C:w.bat" is saved as "w.bat" in the home directory.
TEST_F(ReceiveTest, HostileNamesStayInTheHomeDirectory) {
    struct Case {
        const char* offered;
        const char* saved;
    } cases[] = {
        {"..\\..\\x.exe", "x.exe"}, {"../../y.exe", "y.exe"}, {"/tmp/z.sh", "z.sh"}, {"C:w.bat", "w.bat"}};
    QDir parent(home.path());
    parent.cdUp();
    for (const auto& c : cases) {
        QByteArray small = Pattern(100, 5);
        TScriptedSender sender([&](int fd) {
            WriteAllTo(fd, small.toStdString());
            // Waits for the acknowledgement before the script ends, so the sender does not close
            // the connection while the window is still answering.
            ReadExactly(fd, 4, 2000);
        });
        Offer(c.offered, sender.Port(), 100);
        ASSERT_TRUE(WaitFor([&] { return !tr().ReceiveWindowExists(); })) << c.offered;
        EXPECT_EQ(ReadFile(Home(c.saved)), small) << c.offered;
    }
    EXPECT_FALSE(QFileInfo::exists(parent.filePath("y.exe")));
    // Names that stand for a directory are not taken at all.
    for (const char* name : {"..", ".", "dir/"}) {
        TScriptedSender sender([](int) {});
        Offer(name, sender.Port(), 100);
        EXPECT_FALSE(tr().ReceiveWindowExists()) << name;
        Spin(20);
        EXPECT_EQ(sender.Accepted, 0) << name;
    }
}

TEST_F(ReceiveTest, AutoGetNeverTouchesTheClientsOwnFiles) {
    const QByteArray settings = "[Main]\r\nNickname=me\r\n";
    ASSERT_TRUE(WriteFile(Home("quorvel.ini"), settings));
    // The refusal goes by the extension, whatever its case, and does not need an existing file:
    // "Other.INI" is refused although nothing of that name is there. Elsewhere AutoGet would
    // choose a free name such as "a (1).zip", but for these names it opens no window at all.
    for (const char* name : {"quorvel.ini", "Other.INI", "English.lng"}) {
        TScriptedSender sender([](int fd) { WriteAllTo(fd, "[Autoexec]\r\n"); });
        t.Sent.clear();
        Offer(name, sender.Port(), 5000);
        EXPECT_FALSE(tr().ReceiveWindowExists()) << name;
        EXPECT_TRUE(t.Sent.empty()) << name; // no resume request either
        Spin(20);
        EXPECT_EQ(sender.Accepted, 0) << name;
    }
    EXPECT_EQ(ReadFile(Home("quorvel.ini")), settings);
    EXPECT_FALSE(QFileInfo::exists(Home("Other.INI")));
    // Asked through the dialog, the user decides.
    t.client.Settings().AutoGet = false;
    // With AutoGet off the same kind of name is accepted, since the user has picked the target in
    // the dialog.
    t.host.SavePaths = {Home("chosen.ini")};
    TScriptedSender sender([](int fd) { Readable(fd, 200); });
    Offer("x.ini", sender.Port(), 100);
    EXPECT_TRUE(tr().ReceiveWindowExists());
}

// Each offer breaks one rule: a size of 2^32, one more than the largest accepted; a negative size;
// ports just outside 1 to 65535; an address that is no number; and a name with a space, which
// makes six fields instead of five and moves all the later ones.
TEST_F(ReceiveTest, OffersTheWindowDoesNotTake) {
    using V = std::vector<std::string>;
    const V offers[] = {
        {"a.zip", kLoopbackNumber, "1717", "4294967296", "alice"},
        {"a.zip", kLoopbackNumber, "1717", "-1", "alice"},
        {"a.zip", kLoopbackNumber, "0", "100", "alice"},
        {"a.zip", kLoopbackNumber, "65536", "100", "alice"},
        {"a.zip", "nowhere", "1717", "100", "alice"},
        {"my", "file.txt", kLoopbackNumber, "1717", "100", "alice"},
    };
    for (const auto& o : offers) {
        tr().DccOffer = o;
        tr().OpenReceiveWindow();
        EXPECT_FALSE(tr().ReceiveWindowExists()) << o[2] << " " << o[3];
    }
}

TEST_F(ReceiveTest, ASenderSendingTooMuchIsCutAtTheSize) {
    QByteArray more = Pattern(9000, 2);
    TScriptedSender sender([&](int fd) {
        WriteAllTo(fd, more.toStdString());
        // Keeps the sender's end open until the window closes the connection. The cut at 5000
        // bytes must therefore come from the receiving side and not from the sender leaving.
        ClosedWithin(fd, 2000);
    });
    Offer("big.bin", sender.Port());
    ASSERT_TRUE(WaitFor([&] { return !tr().ReceiveWindowExists(); }));
    EXPECT_EQ(ReadFile(Home("big.bin")), more.left(5000));
}

TEST_F(ReceiveTest, ASenderClosingEarlyLeavesTheDataAndAClosableWindow) {
    TScriptedSender sender([&](int fd) { WriteAllTo(fd, std::string(data.constData(), 1000)); });
    Offer("part.bin", sender.Port());
    ASSERT_TRUE(tr().ReceiveWindow());
    TReceiveWindow& w = *tr().ReceiveWindow();
    // Both conditions are needed: the thousand bytes can be counted before the end of the
    // connection has been noticed.
    ASSERT_TRUE(WaitFor([&] { return w.BytesReceived == 1000 && !w.Receiving(); }));
    EXPECT_EQ(ReadFile(Home("part.bin")), data.left(1000));
    // The connection is gone, but data has arrived and the file is incomplete, so the plain Close
    // hides the window and its status goes on being shown through HiddenStatusText.
    w.Close(false); // a transfer under way: hidden
    EXPECT_TRUE(tr().ReceiveWindowHidden);
    EXPECT_EQ(tr().HiddenStatusText(), w.Status);
    // 1000 bytes are less than one K of 1024, hence 0K, and 1000 of 5000 bytes are 20%.
    EXPECT_EQ(w.Status, "0K (20%) 0 KB/s");
    w.Close(true);
    EXPECT_FALSE(tr().ReceiveWindowExists());
    EXPECT_FALSE(tr().ReceiveWindowHidden);
    EXPECT_EQ(ReadFile(Home("part.bin")), data.left(1000));
}

TEST_F(ReceiveTest, AStallingSenderDoesNotHoldTheWindow) {
    std::atomic<bool> release{false};
    TScriptedSender sender([&](int fd) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    Offer("stall.bin", sender.Port());
    ASSERT_TRUE(tr().ReceiveWindow());
    ASSERT_TRUE(WaitFor([&] { return sender.Accepted == 1; }));
    // Unlike in ASenderClosingEarlyLeavesTheDataAndAClosableWindow, no byte has arrived, so the
    // plain Close does not even hide the window. Cancel must still work without waiting for the
    // silent sender.
    tr().ReceiveWindow()->Close(false); // nothing received yet: stays
    EXPECT_TRUE(tr().ReceiveWindowExists());
    tr().ReceiveWindow()->Close(true);
    EXPECT_FALSE(tr().ReceiveWindowExists());
    release = true;
}

// The sender pauses mid-file with the connection open: what arrived is in the file and shown.
TEST_F(ReceiveTest, APausingSenderIsShownWhileTheConnectionStaysOpen) {
    std::atomic<bool> release{false};
    TScriptedSender sender([&](int fd) {
        WriteAllTo(fd, std::string(data.constData(), 1000));
        ReadExactly(fd, 4, 3000);
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    TRelease releaser{release};
    Offer("pause.bin", sender.Port());
    ASSERT_TRUE(tr().ReceiveWindow());
    TReceiveWindow& w = *tr().ReceiveWindow();
    ASSERT_TRUE(WaitFor([&] { return w.BytesReceived == 1000; }));
    // An open connection without new data still counts as receiving. Only the end of the
    // connection, as in the test of a sender closing early, turns this false.
    EXPECT_TRUE(w.Receiving());
    EXPECT_EQ(w.Status, "0K (20%) 0 KB/s");
    EXPECT_EQ(tr().TransferPercent, 20);
    // Reads the file while the window still has it open, so the bytes must already have been
    // written out and not be held back in a buffer until the end.
    EXPECT_EQ(ReadFile(Home("pause.bin")), data.left(1000));
}

// Cancel right after an acknowledgement: the acknowledged bytes are in the file all the same.
TEST_F(ReceiveTest, CancelKeepsEverythingAcknowledgedInTheFile) {
    std::atomic<bool> acknowledged{false}, release{false};
    TScriptedSender sender([&](int fd) {
        WriteAllTo(fd, std::string(data.constData(), 1000));
        ReadExactly(fd, 4, 3000);
        WriteAllTo(fd, std::string(data.constData() + 1000, 500));
        // The flag is set only if the second acknowledgement is exactly the total 1000 + 500. From
        // then on the sender may rely on 1500 bytes having been kept, and the Close below must not
        // lose any of them.
        if (ReadExactly(fd, 4, 3000) == Ack(1500))
            acknowledged = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    TRelease releaser{release};
    Offer("cancel.bin", sender.Port());
    ASSERT_TRUE(tr().ReceiveWindow());
    ASSERT_TRUE(WaitFor([&] { return acknowledged.load(); }, 5000));
    tr().ReceiveWindow()->Close(true);
    EXPECT_FALSE(tr().ReceiveWindowExists());
    EXPECT_EQ(ReadFile(Home("cancel.bin")), data.left(1500));
}

TEST_F(ReceiveTest, AnUnreachableSenderLeavesTheServerConnectionAlone) {
    int port = FreePort();
    Offer("none.bin", port);
    ASSERT_TRUE(tr().ReceiveWindow());
    // Checked without waiting: when Offer returns, the failed attempt has already been dealt with.
    // The window itself stays open until it is closed.
    EXPECT_FALSE(tr().ReceiveWindow()->Receiving());
    EXPECT_FALSE(QFileInfo::exists(Home("none.bin"))); // the file is not touched
    EXPECT_TRUE(t.client.Link().IsConnected());
    EXPECT_TRUE(t.client.State().Connected);
    tr().ReceiveWindow()->Close(true);
    EXPECT_FALSE(tr().ReceiveWindowExists());
}

// A local file shorter than the offer leads to the question with three answers: Yes asks for a
// resume and waits, No overwrites and connects at once, Cancel opens no window. A file as long as
// the offer or longer has nothing to resume, so the question is only whether to overwrite it, and
// No gives up.
TEST_F(ReceiveTest, SaveDialogQuestions) {
    t.client.Settings().AutoGet = false;
    const QString target = Home("dlg.bin");
    struct Case {
        int localSize;
        TAnswer answer;
        bool resumeSent, connects, windowStays;
    } cases[] = {
        {3000, TAnswer::Yes, true, false, true},      {3000, TAnswer::No, false, true, true},
        {3000, TAnswer::Cancel, false, false, false}, {5000, TAnswer::Yes, false, true, true},
        {6000, TAnswer::No, false, false, false},
    };
    for (const auto& c : cases) {
        // data.left returns at most the 5000 bytes there are, so the 6000-byte file is filled up
        // with 1000 x's. The max keeps the count from becoming negative for the shorter files.
        ASSERT_TRUE(
            WriteFile(target, data.left(c.localSize) + QByteArray(std::max(0, c.localSize - 5000), 'x')));
        t.Sent.clear();
        t.host.Questions.clear();
        t.host.Answers = {c.answer};
        t.host.SavePaths = {target};
        TScriptedSender sender([](int fd) { Readable(fd, 200); });
        Offer("offered.bin", sender.Port());
        ASSERT_EQ(t.host.Questions.size(), 1u);
        EXPECT_EQ(t.host.Questions[0].Caption, "Quorvel");
        EXPECT_EQ(t.host.Questions[0].Text, c.localSize < 5000
                                                ? "Resume transfer (YES) or overwrite file (NO)?"
                                                : "Overwrite this file?");
        EXPECT_EQ(!t.Sent.empty(), c.resumeSent) << c.localSize;
        if (c.resumeSent) {
            // The request names the file chosen in the dialog, "dlg.bin", and not the offered
            // "offered.bin".
            EXPECT_EQ(t.Sent[0], "PRIVMSG alice :\x01"
                                 "DCC RESUME dlg.bin " +
                                     std::to_string(sender.Port()) + " 3000\x01");
        }
        Spin(30);
        EXPECT_EQ(sender.Accepted.load() == 1, c.connects) << c.localSize;
        EXPECT_EQ(tr().ReceiveWindowExists(), c.windowStays) << c.localSize;
        if (tr().ReceiveWindow())
            tr().ReceiveWindow()->Close(true);
    }
    // A cancelled dialog gives up.
    t.host.SavePaths.clear();
    Offer("offered.bin", 1717);
    EXPECT_FALSE(tr().ReceiveWindowExists());
}

// The second offer leaves the first window in place, and an open receive window also keeps the
// send window from opening: the two kinds share one slot.
TEST_F(ReceiveTest, OneWindowAtATime) {
    TScriptedSender sender([](int fd) { Readable(fd, 300); });
    Offer("one.bin", sender.Port());
    TReceiveWindow* first = tr().ReceiveWindow();
    ASSERT_TRUE(first);
    Offer("two.bin", sender.Port());
    EXPECT_EQ(tr().ReceiveWindow(), first);
    tr().OpenSendWindow();
    EXPECT_FALSE(tr().SendWindowExists());
}

TEST_F(ReceiveTest, TheSaveDialogComesFirstAndTheWindowOpensFilledIn) {
    t.client.Settings().AutoGet = false;
    t.host.SavePaths = {Home("chosen.bin")};
    // 99 stands for "the factory was not called". The factory overwrites it with the number of
    // dialogs shown so far, so 1 proves that the dialog came before the view.
    size_t dialogsBeforeView = 99;
    std::string fileLabel, sizeLabel;
    tr().ReceiveViewFactory = [&](TReceiveWindow& w) {
        dialogsBeforeView = t.host.SaveDialogNames.size();
        fileLabel = w.FileLabel;
        sizeLabel = w.SizeLabel;
    };
    TScriptedSender sender([](int fd) { Readable(fd, 200); });
    Offer("a.zip", sender.Port());
    ASSERT_TRUE(tr().ReceiveWindow());
    EXPECT_EQ(dialogsBeforeView, 1u);
    EXPECT_EQ(fileLabel, "File: " + ShortenText(Home("chosen.bin").toStdString(), 50));
    EXPECT_EQ(sizeLabel, "Size: 5000 bytes");
    // A cancelled dialog opens no window at all.
    tr().ReceiveWindow()->Close(true);
    dialogsBeforeView = 99;
    // The only save path was used up by the first offer, so this dialog counts as cancelled. The
    // value staying at 99 shows that no view was made.
    Offer("a.zip", sender.Port());
    EXPECT_FALSE(tr().ReceiveWindowExists());
    EXPECT_EQ(dialogsBeforeView, 99u);
}

TEST_F(ReceiveTest, CompletionsAndFailuresAreOneLineInTheServerWindow) {
    std::vector<std::pair<std::string, std::string>> lines;
    // Records each shown line with the window it goes to, so the tests below can check the number
    // of lines as well as their text. The list is cleared between the three transfers.
    t.client.Output().ShowLineTap = [&](const std::string& w, const std::string& text) {
        lines.emplace_back(w, text);
    };
    const std::string server = t.client.ServerWindowName();
    {
        TPacedSender script{{5000}, data};
        TScriptedSender sender([&](int fd) { script(fd); });
        Offer("done.bin", sender.Port());
        ASSERT_TRUE(WaitFor([&] { return !tr().ReceiveWindowExists(); }));
        sender.Join();
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, server);
    EXPECT_EQ(lines[0].second,
              "DCC receive of '" + Home("done.bin").toStdString() + "' from alice complete (5000 bytes)");
    lines.clear();
    Offer("none.bin", FreePort());
    ASSERT_TRUE(tr().ReceiveWindow());
    // The failure is reported during Offer itself, so the line is already there without any
    // waiting.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::make_pair(server, "DCC receive of '" + Home("none.bin").toStdString() +
                                                   "' from alice failed: the sender cannot be reached"));
    tr().ReceiveWindow()->Close(true);
    lines.clear();
    {
        TScriptedSender sender([&](int fd) { WriteAllTo(fd, std::string(data.constData(), 1000)); });
        Offer("part.bin", sender.Port());
        ASSERT_TRUE(tr().ReceiveWindow());
        ASSERT_TRUE(WaitFor([&] { return !tr().ReceiveWindow()->Receiving(); }));
        sender.Join();
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second, "DCC receive of '" + Home("part.bin").toStdString() +
                                   "' from alice failed: the sender closed the connection after 1000 bytes");
    tr().ReceiveWindow()->Close(true);
    // The broken connection was reported once already. Closing the window afterwards must not add
    // a second line for the same transfer.
    EXPECT_EQ(lines.size(), 1u); // cancelling is no failure
}
