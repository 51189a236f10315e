// The transfer windows over a recording double of their needs and their own settings, connection
// state and texts, without a client: everything they send, ask and switch goes through the needs.
#include "config/language.h"
#include "config/settings.h"
#include "protocol/connection_state.h"
#include "support/dcc_peers.h"
#include "transfer/receive_window.h"
#include "transfer/send_window.h"
#include "transfer/transfer_needs.h"
#include "transfer/transfers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each override records its argument and answers from a preset field, so no dialog opens and a
// test steers the windows by filling SavePath and Answer beforehand.
class RecordingNeeds : public ITransferNeeds {
public:
    void SendLine(const std::string& line) override { Sent.push_back(line); }
    QString SaveFileDialog(const QString& fileName) override {
        DialogNames.push_back(fileName);
        return SavePath;
    }
    // Only the text is kept; the caption is dropped, so no test here can check it.
    TTransferAnswer AskYesNoCancel(const std::string& caption, const std::string& text) override {
        Questions.push_back(text);
        return Answer;
    }
    void SwitchOffAlwaysOnTop() override { ++AlwaysOnTopSwitchedOff; }

    std::vector<std::string> Sent;
    std::vector<QString> DialogNames;
    std::vector<std::string> Questions;
    // Left unset it is a null string, which the receive window takes as a cancelled dialog.
    QString SavePath;
    TTransferAnswer Answer = TTransferAnswer::Cancel;
    int AlwaysOnTopSwitchedOff = 0;
};

class TransferNeedsTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.Connected = true;
        transfers.LocalAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
    }
    // Windows a test leaves open are closed while the objects they work with still exist. The
    // pointers are checked first, since a test may end with no window.
    void TearDown() override {
        if (transfers.SendWindow())
            transfers.SendWindow()->Close(true);
        if (transfers.ReceiveWindow())
            transfers.ReceiveWindow()->Close(true);
        Spin(1);
    }

    // Order matters: members are built from top to bottom and destroyed in reverse, so the four
    // objects handed to transfers exist before it and outlive it.
    RecordingNeeds needs;
    TSettings settings;
    TConnectionState state;
    TLanguageTexts language;
    TTransfers transfers{needs, settings, state, language};
    QTemporaryDir dir;
};

} // namespace

TEST_F(TransferNeedsTest, TheSendWindowOffersThroughTheNeedsAndKeepsItsChoicesInTheSettings) {
    const QString path = dir.filePath("a b.txt");
    ASSERT_TRUE(WriteFile(path, Pattern(300)));
    const int port = FreePort();
    transfers.OpenSendWindow();
    ASSERT_NE(transfers.SendWindow(), nullptr);
    TSendWindow& window = *transfers.SendWindow();
    window.ChooseFile(path);
    window.Nick = "bob";
    window.Port = std::to_string(port);
    // An index into the packet sizes, not a byte count; the same 4 is expected in PacketSize after
    // closing.
    window.PacketIndex = 4;
    window.SendClicked();
    const std::string p = std::to_string(port);
    // The space in the file name becomes an underscore, as spaces separate the fields. The second
    // line gives the address as one number: 127 * 16777216 + 1 = 2130706433. The literal is split
    // after \x01 because the D and C of DCC are hex digits and would be read as part of the
    // escape.
    EXPECT_EQ(needs.Sent,
              (std::vector<std::string>{"NOTICE bob :DCC SEND FILE=a_b.txt HOST=127.0.0.1:" + p + " SIZE=300",
                                        "PRIVMSG bob :\x01"
                                        "DCC SEND a_b.txt 2130706433 " +
                                            p + " 300\x01"}));
    window.Close(true);
    EXPECT_FALSE(transfers.SendWindowExists());
    EXPECT_EQ(settings.DefaultPort, port);
    EXPECT_EQ(settings.PacketSize, 4);
}

TEST_F(TransferNeedsTest, NothingOpensWhileDisconnected) {
    state.Connected = false;
    transfers.OpenSendWindow();
    // The offer is complete, so the connection flag is what stops it.
    transfers.DccOffer = {"f.bin", "2130706433", "5000", "10", "bob"};
    transfers.OpenReceiveWindow();
    EXPECT_FALSE(transfers.DccWindowOpen());
    EXPECT_TRUE(needs.DialogNames.empty());
    EXPECT_EQ(needs.AlwaysOnTopSwitchedOff, 0);
}

TEST_F(TransferNeedsTest, AnOfferSwitchesAlwaysOnTopOffAndACancelledDialogEndsIt) {
    settings.AlwaysOnTop = true;
    settings.AutoGet = false;
    // The folder part must not reach the dialog: "..\f.bin" is proposed as plain "f.bin".
    transfers.DccOffer = {"..\\f.bin", "2130706433", "5000", "10", "bob"};
    transfers.OpenReceiveWindow();
    EXPECT_EQ(needs.AlwaysOnTopSwitchedOff, 1);
    EXPECT_EQ(needs.DialogNames, std::vector<QString>{"f.bin"});
    EXPECT_FALSE(transfers.ReceiveWindowExists());
    EXPECT_TRUE(needs.Sent.empty());
}

TEST_F(TransferNeedsTest, ResumingAPartialFileAsksAndSendsTheRequestThroughTheNeeds) {
    settings.AutoGet = false;
    needs.SavePath = dir.filePath("f.bin");
    // Four of the ten offered bytes are already on disk, so the window asks before it goes on.
    // After Yes it requests a resume with the offered port 5000 and the offset 4, then waits for
    // the peer to accept.
    ASSERT_TRUE(WriteFile(needs.SavePath, Pattern(4)));
    needs.Answer = TTransferAnswer::Yes;
    transfers.DccOffer = {"f.bin", "2130706433", "5000", "10", "bob"};
    transfers.OpenReceiveWindow();
    ASSERT_EQ(needs.Questions.size(), 1u);
    ASSERT_TRUE(transfers.ReceiveWindowExists());
    EXPECT_TRUE(transfers.ReceiveWindow()->WaitingForAccept);
    EXPECT_EQ(needs.Sent, std::vector<std::string>{"PRIVMSG bob :\x01"
                                                   "DCC RESUME f.bin 5000 4\x01"});
}
