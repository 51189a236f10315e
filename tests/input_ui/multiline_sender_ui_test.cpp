/*
 * Opens the multi-line sender as a real modal dialog and checks which lines reach the sink, how
 * they are paced and how the editor's menu commands change the text. A test body runs inside the
 * dialog's own event loop, so OpenMultilineSender returns only once the dialog has closed, and the
 * final checks on Sent come after that. Pauses between lines are skipped with ResumeNow, shortened
 * or switched off with the slider, or cut short by destroying the window.
 */
#include "config/settings.h"
#include "input/ui/multiline_sender.h"
#include "input_ui_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTextBlock>

namespace {

class SenderUiTest : public InputUiTest {
protected:
    // Opens the sender with lines and runs body on it while it is modal.
    void WithSender(const TLines& lines, std::function<void(TMultilineSender&)> body) {
        // Without this flag a dialog that failed to open would skip the checks in body unnoticed.
        bool ran = false;
        WhenModal([&](QWidget* w) {
            auto* f = qobject_cast<TMultilineSender*>(w);
            ASSERT_NE(f, nullptr);
            ran = true;
            body(*f);
            // A body may leave the dialog open, and it must be closed for OpenMultilineSender to
            // return. While a send is running Cancel is refused, so the dialog is left to close
            // itself after its last line.
            if (f->isVisible() && !f->Sending())
                f->reject();
        });
        OpenMultilineSender(Client(), form.get(), lines);
        EXPECT_TRUE(ran);
    }
    static void SetCaret(TMultilineSender& f, int line, int column) {
        // A cursor made from a block starts at column 0 of that line; both numbers count from
        // zero. The column must not exceed the line's length, since the step past its end leads
        // into the next line.
        QTextCursor c(f.Editor()->document()->findBlockByNumber(line));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        f.Editor()->setTextCursor(c);
    }
    static std::string EditorText(TMultilineSender& f) { return FromQt(f.Editor()->toPlainText()); }
    // item is the object name of the action, not its visible caption, and must match it exactly.
    static void Menu(TMultilineSender& f, const char* item) { f.findChild<QAction*>(item)->trigger(); }
};

TEST_F(SenderUiTest, SendsThreeLinesPacedAndStaysUsableMeanwhile) {
    Client().ActiveWindowName = "#a";
    SetInput("typed before");
    WithSender({"one", "two", "three"}, [&](TMultilineSender& f) {
        // The slider values in these tests fit 50 ms for each step below 40: 10 gives 30 * 50 =
        // 1500 ms, 39 gives 50 ms and 40 no pause.
        EXPECT_EQ(f.findChild<QSlider*>("TrackBar1")->value(), 10);
        QTest::mouseClick(f.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        // The first line goes out within the click itself; a pause comes between lines, not before
        // the first.
        EXPECT_EQ(Sent, std::vector<std::string>{"PRIVMSG #a :one"});
        EXPECT_EQ(f.Sender().PendingPauseMs(), 1500);
        // During the pause the window takes edits and refuses a second send and Cancel.
        SetCaret(f, 2, 5);
        // The caret is at the end of "three", a line not sent yet. A line is read from the editor
        // when its turn comes, so the edit goes out as "three!".
        QTest::keyClicks(f.Editor(), "!");
        QTest::mouseClick(f.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        QTest::mouseClick(f.findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
        QTest::keyClick(f.Editor(), Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Sent.size(), 1u);
        // Ends the pause at once and sends the next line, which saves the test three seconds of
        // waiting.
        f.Sender().ResumeNow();
        EXPECT_EQ(f.Sender().PendingPauseMs(), 1500);
        f.Sender().ResumeNow();
        EXPECT_EQ(f.Sender().PendingPauseMs(), 0); // none after the last line
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(Sent, (std::vector<std::string>{"PRIVMSG #a :one", "PRIVMSG #a :two", "PRIVMSG #a :three!"}));
    // The draft typed before the sender opened does not come back to the input line.
    EXPECT_EQ(InputText(), "");
}

TEST_F(SenderUiTest, ARealPauseKeepsTheEventLoopRunning) {
    Client().ActiveWindowName = "#a";
    WithSender({"a", "b"}, [&](TMultilineSender& f) {
        f.findChild<QSlider*>("TrackBar1")->setValue(39); // 50 ms
        // Ctrl+Enter in the editor starts the send just as the button does.
        QTest::keyClick(f.Editor(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(f.Sender().PendingPauseMs(), 50);
        EXPECT_EQ(f.Editor()->textCursor().position(), 3);
        // Waiting here keeps events running inside the modal dialog, so the timer of the pause can
        // fire and send the second line.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Sent.size() == 2; }, 3000));
    });
    EXPECT_EQ(Sent, (std::vector<std::string>{"PRIVMSG #a :a", "PRIVMSG #a :b"}));
}

TEST_F(SenderUiTest, ShutdownDuringAPausedSendStopsIt) {
    Client().ActiveWindowName = "#a";
    bool ran = false;
    // WithSender is no use here: after the body it still asks the dialog whether it is visible,
    // and this body destroys the dialog.
    WhenModal([&](QWidget* w) {
        auto* f = qobject_cast<TMultilineSender*>(w);
        ASSERT_NE(f, nullptr);
        ran = true;
        f->SendClick();
        ASSERT_EQ(f->Sender().PendingPauseMs(), 1500);
        Client().State().Connected = false; // no QUIT at shutdown
        // Nothing may touch f after this line. Sent belongs to the fixture and outlives the
        // window, so it can still be checked.
        form.reset();                       // the window, its client and the sender go
    });
    OpenMultilineSender(Client(), form.get(), {"one", "two"});
    EXPECT_TRUE(ran);
    EXPECT_EQ(Sent, std::vector<std::string>{"PRIVMSG #a :one"});
    QTest::qWait(20);
    EXPECT_EQ(Sent.size(), 1u);
}

TEST_F(SenderUiTest, CountLabelFollowsTheText) {
    WithSender({"ab", "c"}, [&](TMultilineSender& f) {
        auto* label = f.findChild<QLabel*>("Label3");
        // The byte count adds two for a line end, the last line included: "ab" and "c" give 2 + 2
        // + 1 + 2 = 7. Later "ab", "cd" and "e" give 5 + 6 = 11.
        EXPECT_EQ(FromQt(label->text()), "There are 2 lines (7 bytes)");
        SetCaret(f, 1, 1);
        QTest::keyClicks(f.Editor(), "d");
        QTest::keyClick(f.Editor(), Qt::Key_Return);
        QTest::keyClicks(f.Editor(), "e");
        EXPECT_EQ(EditorText(f), "ab\ncd\ne");
        EXPECT_EQ(FromQt(label->text()), "There are 3 lines (11 bytes)");
        EXPECT_EQ(FromQt(f.windowTitle()), "Multiline text");
    });
}

TEST_F(SenderUiTest, ColumnOperationsAndUndo) {
    WithSender({"abcdef", "xy"}, [&](TMultilineSender& f) {
        // The caret's column sets the cut for all lines. Column 3 removes "abc" from the first
        // line; "xy" is shorter than that and becomes an empty line, but is not removed.
        SetCaret(f, 0, 3);
        Menu(f, "rimLeft1");
        EXPECT_EQ(EditorText(f), "def\n");
        EXPECT_EQ(f.Editor()->textCursor().position(), 0);
        Menu(f, "UndoAll1");
        EXPECT_EQ(EditorText(f), "abcdef\nxy");
        // Column 1 now keeps the first character of both lines and drops the rest.
        SetCaret(f, 1, 1);
        Menu(f, "rimRight1");
        EXPECT_EQ(EditorText(f), "a\nx");
        Menu(f, "Quote1");
        EXPECT_EQ(EditorText(f), "\"a\"\n\"x\"");
        // A single undo takes back both the trim and the quoting and returns to the text from
        // before them.
        Menu(f, "UndoAll1");
        EXPECT_EQ(EditorText(f), "abcdef\nxy");
    });
}

TEST_F(SenderUiTest, TrimRightSplitsWithTheLineColourAndRefusesTooSmallColumns) {
    Client().Settings().ForeColor = 4;
    Client().Settings().BackColor = -1;
    WithSender({"abcdefghijkl"}, [&](TMultilineSender& f) {
        // The prefix 0x03 04 takes three characters, so a width of 3 would leave no room for text
        // in the continuation lines.
        SetCaret(f, 0, 3); // not larger than the prefix: refused, the caret stays
        Menu(f, "ChopRight1");
        EXPECT_EQ(EditorText(f), "abcdefghijkl");
        EXPECT_EQ(f.Editor()->textCursor().position(), 3);
        // With a width of 6 the first line keeps "abcdef". The following lines spend three
        // characters on the prefix and hold three of text, "ghi" and then "jkl".
        SetCaret(f, 0, 6);
        Menu(f, "ChopRight1");
        EXPECT_EQ(EditorText(f), "abcdef\n\x03"
                                 "04ghi\n\x03"
                                 "04jkl");
        EXPECT_EQ(f.Editor()->textCursor().position(), 0);
    });
}

TEST_F(SenderUiTest, DisableColorsSendsThePlainTextAtFullSpeed) {
    Client().ActiveWindowName = "#a";
    WithSender({"\x03"
                "04hello",
                "\x02"
                "bold"},
               [&](TMultilineSender& f) {
                   Menu(f, "Disablecolors1");
                   // At 40 there is no pause, so both lines are sent before SendClick returns. The
                   // option removes the bold code as well as the colour code.
                   f.findChild<QSlider*>("TrackBar1")->setValue(40);
                   f.SendClick();
               });
    EXPECT_EQ(Sent, (std::vector<std::string>{"PRIVMSG #a :hello", "PRIVMSG #a :bold"}));
}

TEST_F(SenderUiTest, TargetListChoosesTheTabByPosition) {
    Client().Windows().Create("#a");
    Client().Windows().Create("bob");
    Client().ActiveWindowName = "BOB";
    WithSender({"x"}, [&](TMultilineSender& f) {
        auto* combo = f.findChild<QComboBox*>("ComboBox1");
        ASSERT_EQ(combo->count(), 2);
        // The target "BOB" selects the entry "bob": the names are matched without regard to case.
        EXPECT_EQ(combo->currentIndex(), 1);
        // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the
        // test emits it itself.
        emit combo->activated(0);
        EXPECT_EQ(Client().ActiveWindowName, "#a");
        // The server window is not in the list, so entry 0 stands for window 1.
        EXPECT_EQ(Client().Windows().ActiveIndex(), 1);
        // A new tab and a target changed elsewhere: the list is filled anew as it drops down.
        Client().Windows().Create("#new");
        Client().ActiveWindowName = "#new";
        // Opening the popup triggers the refill; it can be hidden again at once.
        combo->showPopup();
        combo->hidePopup();
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->currentIndex(), 2);
        f.findChild<QSlider*>("TrackBar1")->setValue(40);
        f.SendClick();
    });
    EXPECT_EQ(Sent, std::vector<std::string>{"PRIVMSG #new :x"});
}

TEST_F(SenderUiTest, WithOnlyTheServerWindowTheListIsEmpty) {
    Client().ActiveWindowName = "somebody";
    WithSender({"x"}, [&](TMultilineSender& f) {
        // The missing entry does not prevent sending, because the target is taken from
        // ActiveWindowName and not from the list.
        EXPECT_EQ(f.findChild<QComboBox*>("ComboBox1")->count(), 0);
        f.findChild<QSlider*>("TrackBar1")->setValue(40);
        f.SendClick();
    });
    EXPECT_EQ(Sent, std::vector<std::string>{"PRIVMSG somebody :x"});
}

TEST_F(SenderUiTest, AJoinLineRetargetsTheFollowingLines) {
    Client().ActiveWindowName = "#a";
    // The first line is run as a command and switches the target. The sink sends no reply, so the
    // switch does not wait for the server's answer, and the next line already goes to #x.
    WithSender({"/join #x", "hi"}, [&](TMultilineSender& f) {
        f.findChild<QSlider*>("TrackBar1")->setValue(40);
        f.SendClick();
    });
    EXPECT_EQ(Sent, (std::vector<std::string>{"JOIN #x", "PRIVMSG #x :hi"}));
}

TEST_F(SenderUiTest, EscClosesWithoutSendingAndTheEditorKeepsItsLimit) {
    WithSender({}, [&](TMultilineSender& f) {
        // Text inserted by program is cut at the limit too, not just typed text, so the 70000
        // characters shrink to kMultilineMaxChars.
        f.Editor()->insertPlainText(QString(70000, 'z'));
        EXPECT_EQ(f.Editor()->toPlainText().size(), kMultilineMaxChars);
        QTest::keyClick(f.Editor(), Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(Sent.empty());
}

} // namespace
