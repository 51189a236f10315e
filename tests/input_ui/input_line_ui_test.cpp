/*
 * Drives the input line of a real main window with synthetic keys, clicks and clipboard text, then
 * checks three results: the lines handed to the fixture's sink, the text left in the field and the
 * state of the window. The fixture starts a test connected and focused, so a test about the
 * disconnected state switches it off first. A modal dialog holds up the key or click that opens
 * it. Its WhenModal handler must therefore be queued beforehand, and it has to close the dialog so
 * that the test can go on with the values the handler stored in locals.
 */
#include "config/settings.h"
#include "display/palette.h"
#include "display/ui/user_list_view.h"
#include "input/ui/multiline_sender.h"
#include "input_ui_fixture.h"
#include "notify/window_modes.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>

namespace {

TEST_F(InputUiTest, TheLineTakesTheOutputFontAndTheSchemeColours) {
    const TSettings& s = Client().Settings();
    QPalette p = Input()->palette();
    // QColor::rgb() carries the alpha value in its top byte; the mask drops it so that the bare
    // 24-bit colour can be compared.
    EXPECT_EQ(p.color(QPalette::Base).rgb() & 0xFFFFFF, ColorOf(s.ActiveColors, SlotBackground));
    EXPECT_EQ(p.color(QPalette::Text).rgb() & 0xFFFFFF, ColorOf(s.ActiveColors, SlotText));
    EXPECT_EQ(Input()->font().family(), ToQt(s.FName));
}

TEST_F(InputUiTest, EnterSubmitsAndCtrlEnterSendsANotice) {
    Client().ActiveWindowName = "#a";
    QTest::keyClicks(Input(), "hello");
    // Return is the key of the main block and Enter, used below, that of the keypad, so the test
    // covers both. The target #a comes from ActiveWindowName, not from the typed text.
    Key(Qt::Key_Return);
    EXPECT_EQ(Sent, std::vector<std::string>{"PRIVMSG #a :hello"});
    EXPECT_EQ(InputText(), "");
    QTest::keyClicks(Input(), "psst");
    Key(Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(Sent.back(), "NOTICE #a :psst");
}

TEST_F(InputUiTest, WhileDisconnectedEnterKeepsTheTextAndAddsNoLineBreak) {
    Client().State().Connected = false;
    QTest::keyClicks(Input(), "later");
    Key(Qt::Key_Return);
    Key(Qt::Key_Up);
    // A plain text edit inserts a line break on Return unless the key is consumed, so the exact
    // comparison also shows that a refused Enter is not passed on to the editor.
    EXPECT_EQ(InputText(), "later");
    EXPECT_TRUE(Sent.empty());
}

TEST_F(InputUiTest, UpAndDownRecallHistory) {
    // With nothing submitted yet, Up has nothing to recall and must leave the line empty.
    Key(Qt::Key_Up);
    EXPECT_EQ(InputText(), "");
    for (const char* l : {"a", "b", "c"}) {
        QTest::keyClicks(Input(), l);
        Key(Qt::Key_Return);
    }
    std::vector<std::string> shown;
    // Four presses on three entries: recall runs from newest to oldest and stays on "a" instead of
    // wrapping round to "c". Position 1 is the end of a one-letter entry, so typing can continue
    // there.
    for (int i = 0; i < 4; ++i) {
        Key(Qt::Key_Up);
        shown.push_back(InputText());
        EXPECT_EQ(Input()->textCursor().position(), 1);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"c", "b", "a", "a"}));
    // Down leaves the recall altogether: from "a" it goes to an empty line, not to "b", and the
    // next Up starts again at the newest entry.
    Key(Qt::Key_Down);
    EXPECT_EQ(InputText(), "");
    Key(Qt::Key_Up);
    EXPECT_EQ(InputText(), "c");
}

TEST_F(InputUiTest, FormattingKeysNeedCtrlAlone) {
    // The caret stands between a and b, and an inserted code moves it on, so the four codes end up
    // in the order of the key presses: B gives 0x02, O 0x0F, R 0x16 and U 0x1F.
    SetInput("ab", 1);
    Key(Qt::Key_B, Qt::ControlModifier);
    Key(Qt::Key_O, Qt::ControlModifier);
    Key(Qt::Key_R, Qt::ControlModifier);
    Key(Qt::Key_U, Qt::ControlModifier);
    // The literal is split because a hex escape takes as many hex digits as follow; unsplit, the b
    // would become part of \x1F.
    EXPECT_EQ(InputText(), "a\x02\x0F\x16\x1F"
                           "b");
    SetInput("ab");
    Key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(InputText(), "ab");
    // The selection is replaced.
    SetInput("xyz");
    QTextCursor c = Input()->textCursor();
    c.setPosition(0);
    // KeepAnchor selects positions 0 to 2, which is "xy", so the inserted code replaces two
    // characters and leaves z.
    c.setPosition(2, QTextCursor::KeepAnchor);
    Input()->setTextCursor(c);
    Key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(InputText(), "\x1Fz");
}

TEST_F(InputUiTest, CtrlShiftXConvertsTheTextOrTheSelection) {
    Client().State().Connected = false; // works in any state
    // These are the keys that type привет on a Russian keyboard layout: g is п, h is р, b is и,
    // and so on.
    SetInput("ghbdtn");
    Key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Input()->toPlainText(), QString::fromUtf8("привет"));
    // A second press converts back, so the conversion works in both directions. Unlike the
    // formatting keys, this shortcut tolerates an extra modifier.
    Key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(InputText(), "ghbdtn");
    EXPECT_EQ(Input()->textCursor().position(), 6);
    SetInput("ok ghbdtn");
    QTextCursor c = Input()->textCursor();
    c.setPosition(3);
    // After "ok " the word covers positions 3 to 9. The selection limits the conversion to it;
    // without one, "ok" would be converted as well.
    c.setPosition(9, QTextCursor::KeepAnchor);
    Input()->setTextCursor(c);
    Key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Input()->toPlainText(), QString::fromUtf8("ok привет"));
}

TEST_F(InputUiTest, EscEmptiesTheLine) {
    SetInput("typed");
    Key(Qt::Key_Escape);
    EXPECT_EQ(InputText(), "");
    EXPECT_FALSE(form->isMinimized());
}

TEST_F(InputUiTest, EscOnAnEmptyLineMinimizesWhenAsked) {
    // ESCMinimize has not been set yet, so Esc on an empty line must leave the window as it is.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(form->isMinimized());
    Client().Settings().ESCMinimize = true;
    SetInput("x");
    Key(Qt::Key_Escape); // the first Esc only empties the line
    EXPECT_FALSE(form->isMinimized());
    Key(Qt::Key_Escape);
    EXPECT_TRUE(form->isMinimized());
    // Minimizing with Esc must not be recorded as a request to close to the tray.
    EXPECT_FALSE(Client().WindowModes().CloseToTrayRequest());
}

TEST_F(InputUiTest, ShiftPageKeysScrollTheActiveView) {
    Client().State().Connected = false; // works in any state
    // OutputView is held through an interface for appending lines, so a cross-cast is needed to
    // reach its scroll bar. The cast gives null if the view is no scroll area, and the assertion
    // stops the test before the pointer is used.
    auto* view = dynamic_cast<QAbstractScrollArea*>(Client().Windows().Active().OutputView.get());
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 300; ++i)
        Client().Windows().Active().OutputView->AppendLine("line " + std::to_string(i), {});
    QScrollBar* bar = view->verticalScrollBar();
    // The view takes appended lines in batches.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 2000));
    // Starting from the bottom gives Page Up room to move and makes the return by one Page Down
    // exact. The added Ctrl on the way back must not disturb the scrolling.
    bar->setValue(bar->maximum());
    const int bottom = bar->value();
    ASSERT_GT(bottom, 0);
    Key(Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_LT(bar->value(), bottom);
    Key(Qt::Key_PageDown, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bottom);
}

TEST_F(InputUiTest, PastingOneLineStaysInTheField) {
    ASSERT_TRUE(Input()->hasFocus());
    QGuiApplication::clipboard()->setText("two ");
    SetInput("one three", 4);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(InputText(), "one two three");
    EXPECT_EQ(Input()->textCursor().position(), 7);
    // A line break at the very end does not make a text multi-line: "end\n" goes into the field as
    // "end" and no sender opens. Shift+Insert has to take the same route as Ctrl+V.
    QGuiApplication::clipboard()->setText("end\n");
    SetInput("");
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(InputText(), "end");
}

TEST_F(InputUiTest, PastingSeveralLinesOpensTheSender) {
    // With foreground 4 and background -1 the colour prefix is 0x03 followed by the two digits 04,
    // with no background part, so "a\nb" reaches the editor as two lines of four characters.
    Client().Settings().ForeColor = 4;
    Client().Settings().BackColor = -1;
    QGuiApplication::clipboard()->setText("a\nb");
    std::string editorText;
    WhenModal([&](QWidget* w) {
        auto* f = qobject_cast<TMultilineSender*>(w);
        ASSERT_NE(f, nullptr);
        editorText = FromQt(f->Editor()->toPlainText());
        // Closing the dialog ends its modal loop; without this the key click that opened it would
        // not return.
        f->reject();
    });
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editorText, "\x03"
                          "04a\n\x03"
                          "04b");
    EXPECT_EQ(InputText(), "");
    // The prefixes go into the editor's text, while the clipboard keeps what the user copied.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\nb");
    EXPECT_TRUE(Sent.empty());
}

TEST_F(InputUiTest, PasteIsIgnoredWhileDisconnectedAndDroppedWhenTooLong) {
    Client().State().Connected = false;
    QGuiApplication::clipboard()->setText("x");
    SetInput("kept");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(InputText(), "kept");
    Client().State().Connected = true;
    // The line break makes this 40001 character text a case for the sender, and its length alone
    // keeps the dialog from opening.
    QGuiApplication::clipboard()->setText(QString(20000, 'a') + "\n" + QString(20000, 'b'));
    bool opened = false;
    WhenModal([&](QWidget* w) {
        opened = true;
        static_cast<QDialog*>(w)->reject();
    });
    Key(Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(50);
    EXPECT_FALSE(opened);
    EXPECT_EQ(InputText(), "");
}

TEST_F(InputUiTest, DoubleClickOpensAnEmptySenderAndEmptiesTheLine) {
    SetInput("half");
    // Starts as false so that the test also fails if the handler does not run.
    bool empty = false;
    WhenModal([&](QWidget* w) {
        auto* f = qobject_cast<TMultilineSender*>(w);
        ASSERT_NE(f, nullptr);
        empty = f->Editor()->toPlainText().isEmpty();
        f->reject();
    });
    // Mouse events of a scroll area arrive at its viewport, so the click is sent there and not to
    // the edit widget itself.
    QTest::mouseDClick(Input()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(empty);
    EXPECT_EQ(InputText(), "");
}

TEST_F(InputUiTest, UserListDoubleClickOpensThePrivateWindow) {
    int i = Client().Windows().Create("#room");
    Client().Windows().At(i).UserList->Add("@op");
    Client().Windows().At(i).UserList->Add("bob");
    Client().Windows().SetActive(i);
    TUserListView* list = nullptr;
    // The form can hold several user lists. The one of the active window is recognised by its two
    // entries and by being visible, and the wait gives the view time to show them.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* l : form->findChildren<TUserListView*>())
                if (l->count() == 2 && l->isVisible())
                    list = l;
            return list != nullptr;
        },
        2000));
    // value(0) yields null on an empty result, which the next assertion can report; indexing the
    // list would not be allowed then.
    QListWidgetItem* item = list->findItems("@op", Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    QRect r = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    // The list shows "@op", but the private window carries the bare nickname. Opening it is a
    // local step that sends nothing.
    EXPECT_EQ(Client().ActiveWindowName, "op");
    EXPECT_EQ(Client().Windows().Active().WindowName, "op");
    EXPECT_TRUE(Sent.empty());
}

TEST_F(InputUiTest, StatusBarDoubleClickOpensTheEntryOfThePanel) {
    form->resize(1200, 400); // room for every panel at its full width
    QApplication::processEvents();
    QWidget* panel0 = form->StatusPanel(0);
    QWidget* panel2 = form->StatusPanel(2);
    std::string title;
    WhenModal([&](QWidget* w) {
        title = FromQt(w->windowTitle());
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseDClick(panel2, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(title, "Channel/Nick");
    EXPECT_EQ(Client().Commands().QuickEditMode, 1);

    Client().Settings().ForeColor = 7;
    // A handler serves one modal window, so the second dialog needs its own.
    WhenModal([&](QWidget* w) {
        title = FromQt(w->windowTitle());
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseDClick(panel0, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(title, "Foreground (close for auto)");
    // Closing the colour dialog without a choice selects the automatic colour, stored as -1. The 7
    // set before makes that change visible.
    EXPECT_EQ(Client().Settings().ForeColor, -1);
    EXPECT_EQ(Client().Commands().QuickEditMode, 0);

    // Without a connection the same double click on panel 2 must not open its dialog. The short
    // wait lets a pending handler notice one that appears late.
    Client().State().Connected = false;
    bool opened = false;
    WhenModal([&](QWidget* w) {
        opened = true;
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseDClick(panel2, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::qWait(50);
    EXPECT_FALSE(opened);
}

} // namespace
