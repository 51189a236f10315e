// The transfer windows and status panel 3 on the offscreen platform.
#include "app/client.h"
#include "app/ui/main_window.h"
#include "protocol/server_link.h"
#include "support/dcc_peers.h"
#include "transfer/receive_window.h"
#include "transfer/send_window.h"
#include "transfer/transfers.h"
#include "transfer/ui/receive_form.h"
#include "transfer/ui/send_form.h"
#include "transfer/ui/transfer_panel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs the whole main window with a temporary home directory. Lines meant for the server end up in
// sent, so the tests play the server and the peer themselves.
class TransferUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the main window is built, so that what it derives from the home
        // directory lands in the temporary one, such as the received film.bin.
        qputenv("QUORVEL_HOME", home.path().toLocal8Bit());
        form = std::make_unique<TMainWindow>();
        form->show();
        TClient& c = form->Client();
        c.State().Connected = true;
        // Two addresses fill the interface box, and LastInterface selects the second. The offers
        // then name loopback, where the test's own peer can connect.
        c.Transfers().LocalAddresses = [] { return std::vector<std::string>{"10.0.0.9", "127.0.0.1"}; };
        c.Settings().LastInterface = "127.0.0.1";
        c.Link().SetTestSink([this](const std::string& line) {
            sent.push_back(line);
            return true;
        });
    }
    // The form goes first, while sent still exists for the sink that writes to it. Objects
    // released with deleteLater wait for an event loop that does not run here, so their deletion
    // is delivered by hand.
    void TearDown() override {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TTransfers& tr() { return form->Client().Transfers(); }
    QAction* SendAction() { return form->findChild<QAction*>("DCCSendFile1"); }
    void DoubleClick(QWidget* widget) {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    QTemporaryDir home;
    std::unique_ptr<TMainWindow> form;
    std::vector<std::string> sent;
};

} // namespace

TEST(TransferPanel, BarAndTextAreCombinedByExclusiveOr) {
    QImage empty(200, 20, QImage::Format_RGB32);
    empty.fill(Qt::white);
    // The setting holds blue in the high byte and red in the low one, so 0x800000 becomes red 0,
    // green 0, blue 0x80.
    const QColor navy = ColorFromSetting(0x800000);
    EXPECT_EQ(navy, QColor(0, 0, 0x80));
    QImage bar = ComposeTransferPanel(empty, navy, 50, QString(), QFont(), Qt::black);
    EXPECT_EQ(QColor(bar.pixel(10, 10)), navy);
    EXPECT_EQ(QColor(bar.pixel(96, 10)), navy); // (200 - 3) * 50 / 100 = 98 pixels
    EXPECT_EQ(QColor(bar.pixel(150, 10)), QColor(Qt::white));
    // The row of letters is wide enough to run across the end of the bar, so one picture shows
    // text both on the bar and beside it.
    QImage both = ComposeTransferPanel(empty, navy, 50, "WWWWWWWWWWWWWWWWWWWWWWWWWWWW", QFont(), Qt::black);
    bool textOnBar = false, textBeside = false;
    // The two scans stop at 94 and start again at 100, leaving out the columns around the bar's
    // end at 98. One pixel that differs from the plain colour is enough to prove that text is
    // visible there.
    for (int x = 0; x < 95; ++x)
        for (int y = 0; y < 20; ++y)
            textOnBar |= QColor(both.pixel(x, y)) != navy;
    for (int x = 100; x < 200; ++x)
        for (int y = 0; y < 20; ++y)
            textBeside |= QColor(both.pixel(x, y)) != QColor(Qt::white);
    EXPECT_TRUE(textOnBar);
    EXPECT_TRUE(textBeside);
}

TEST_F(TransferUiTest, SendWindowFromTheMenuHidesWhileRunningAndComesBackByDoubleClick) {
    ASSERT_TRUE(SendAction());
    EXPECT_EQ(SendAction()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
    SendAction()->trigger();
    auto* f = form->findChild<TSendFileDialog*>();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->PortEdit()->text(), "1717");
    EXPECT_EQ(f->PacketBox()->currentText(), "2048");
    EXPECT_EQ(f->InterfaceBox()->count(), 2);
    EXPECT_EQ(f->InterfaceBox()->currentText(), "127.0.0.1");

    QString path = home.filePath("doc.txt");
    ASSERT_TRUE(WriteFile(path, Pattern(10000)));
    // Goes straight to the window object instead of through a file dialog; the edit field has to
    // follow.
    tr().SendWindow()->ChooseFile(path);
    EXPECT_EQ(f->FileEdit()->text(), path);
    f->NickEdit()->setText("bob");
    int port = FreePort();
    f->PortEdit()->setText(QString::number(port));
    f->SendButton()->click();
    // An offer is two lines, a NOTICE and then the PRIVMSG with the DCC request, so index 1 is the
    // one a peer's client acts on.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find("DCC SEND doc.txt 2130706433 " + std::to_string(port) + " 10000"),
              std::string::npos);
    EXPECT_FALSE(f->SendButton()->isEnabled());
    EXPECT_TRUE(f->CancelButton()->isEnabled());

    // The peer reads a single packet of 2048 bytes out of 10000. 2048 * 100 / 10000 is 20.48,
    // shown as 20.
    int fd = ConnectLoopback(port);
    ASSERT_EQ(ReadExactly(fd, 2048).size(), 2048u);
    ASSERT_TRUE(WaitFor([&] { return f->ProgressBar()->value() == 20; }));
    EXPECT_EQ(f->StatusLabel()->text().left(9), "2K (20%) ");

    f->close(); // [X] during the transfer hides it
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(tr().SendWindowHidden);
    QLabel* panel = form->StatusPanel(3);
    // The sampled pixel is close to the left edge, inside the bar even at 20 percent, and near the
    // bottom, away from the text.
    QImage shot = panel->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(1, shot.height() - 2)),
              ColorFromSetting(form->Client().Settings().ProgressColor));

    DoubleClick(panel);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(tr().SendWindowHidden);

    f->CancelButton()->click();
    // The dialog is only marked for deletion by the click; findChild would still return it until
    // this event is delivered. From here on f is dangling.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tr().SendWindowExists());
    EXPECT_EQ(form->findChild<TSendFileDialog*>(), nullptr);
    EXPECT_TRUE(ClosedWithin(fd, 2000));
    ::close(fd);
}

// Esc reaches a dialog as reject() and [X] as a close event, so both ways are tried. Before a
// transfer runs, neither may close or hide the window.
TEST_F(TransferUiTest, EscAndCloseBeforeSendingKeepTheWindow) {
    SendAction()->trigger();
    auto* f = form->findChild<TSendFileDialog*>();
    ASSERT_TRUE(f);
    f->close();
    EXPECT_TRUE(f->isVisible());
    f->reject();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(tr().SendWindowExists());
}

TEST_F(TransferUiTest, ReceiveWindowShowsTheTransferAndHidesWhileRunning) {
    form->Client().Settings().AutoGet = true;
    QByteArray data = Pattern(4000, 4);
    // Keeps the sender's script waiting after 1000 bytes, so the transfer is still running while
    // the window is hidden and restored. It is atomic because script and test run at the same
    // time, and declared before sender so that it outlives it.
    std::atomic<bool> release{false};
    TScriptedSender sender([&](int fd) {
        WriteAllTo(fd, data.left(1000).toStdString());
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    tr().DccOffer = {"film.bin", "2130706433", std::to_string(sender.Port()), "4000", "alice"};
    tr().OpenReceiveWindow();
    auto* f = form->findChild<TReceiveFileDialog*>();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->SenderLabel()->text(), "Sender: alice (127.0.0.1)");
    EXPECT_EQ(f->SizeLabel()->text(), "Size: 4000 bytes");
    // 1000 of 4000 bytes have arrived, which makes 25 percent.
    ASSERT_TRUE(WaitFor([&] { return f->ProgressBar()->value() == 25; }));
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(tr().ReceiveWindowHidden);
    tr().RestoreTransferWindows();
    EXPECT_TRUE(f->isVisible());
    f->CancelButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tr().ReceiveWindowExists());
    EXPECT_EQ(form->findChild<TReceiveFileDialog*>(), nullptr);
    // The script loops until this is set, so it has to happen before sender goes out of scope.
    release = true;
    // Cancelling keeps what was received: the first 1000 bytes remain in the file.
    EXPECT_EQ(ReadFile(home.filePath("film.bin")), data.left(1000));
}

TEST_F(TransferUiTest, ClosingTheClientEndsTransferWindowsThatWait) {
    // A receive whose connect failed: the window stays (nothing received) and ignores [X].
    form->Client().Settings().AutoGet = true;
    form->Client().Transfers().ConnectTimeoutMs = 2000;
    // Nothing listens on a port fresh from FreePort, so the connection cannot succeed.
    tr().DccOffer = {"none.bin", "2130706433", std::to_string(FreePort()), "4000", "alice"};
    tr().OpenReceiveWindow();
    auto* f = form->findChild<TReceiveFileDialog*>();
    ASSERT_TRUE(f);
    ASSERT_TRUE(tr().ReceiveWindow());
    EXPECT_FALSE(tr().ReceiveWindow()->Receiving());
    f->close();
    EXPECT_TRUE(f->isVisible());

    // Closing the client overrides the refusal just seen: the transfer window is ended, though the
    // widget itself lives on until its deferred deletion is delivered below.
    form->CloseWithoutQuestion();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(tr().ReceiveWindowExists());
    EXPECT_FALSE(f->isVisible());
    // What is left of the window no longer refuses to close (quitting asks every window).
    QCloseEvent event;
    QApplication::sendEvent(f, &event);
    EXPECT_TRUE(event.isAccepted());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->findChild<TReceiveFileDialog*>(), nullptr);
}

TEST_F(TransferUiTest, ClosingTheClientEndsASendWaitingForThePeer) {
    SendAction()->trigger();
    auto* f = form->findChild<TSendFileDialog*>();
    ASSERT_TRUE(f);
    QString path = home.filePath("doc.txt");
    ASSERT_TRUE(WriteFile(path, Pattern(1000)));
    tr().SendWindow()->ChooseFile(path);
    f->NickEdit()->setText("bob");
    const int port = FreePort();
    f->PortEdit()->setText(QString::number(port));
    f->SendButton()->click();
    // Both lines are out, so the offer stands and the window is listening, but no peer has
    // connected.
    ASSERT_EQ(sent.size(), 2u);
    f->close(); // nothing sent yet: stays
    EXPECT_TRUE(f->isVisible());

    form->CloseWithoutQuestion();
    EXPECT_FALSE(tr().SendWindowExists());
    EXPECT_FALSE(f->isVisible());
    // The listening socket is gone with the window.
    EXPECT_LT(ConnectLoopback(port), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->findChild<TSendFileDialog*>(), nullptr);
}
