/*
 * Drives the command dialog, the colour picker and the quick entry form through the real main
 * window, using menu actions, keys and clicks. A test first hands WhenModal the steps to carry out
 * in the dialog and then triggers the action that opens it. Afterwards it checks the lines in
 * Sent, the input line, the settings or the focus. The last test loads a language file and reads
 * the texts back from three dialogs.
 */
#include "config/settings.h"
#include "input/ui/color_picker_form.h"
#include "input/ui/command_dialog.h"
#include "input/ui/quick_entry_form.h"
#include "input_ui_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

namespace {

// Searches by object name, not by visible text, and gives null if there is no such action.
QAction* FindAction(TMainWindow& form, const char* name) {
    return form.findChild<QAction*>(name);
}

// Triggers the menu item, types the field into the dialog and presses OK (or Cancel).
void RunCommandDialog(TMainWindow& form, const char* item, const std::string& field, bool ok = true,
                      std::string* label1 = nullptr) {
    // Has to be set up before trigger(), which opens the dialog. The capture copies field and the
    // label1 pointer, so the label text still lands in the caller's string.
    WhenModal(&form, [=](QWidget* w) {
        auto* d = qobject_cast<TCommandDialog*>(w);
        ASSERT_NE(d, nullptr);
        if (label1)
            *label1 = FromQt(d->findChild<QLabel*>("Label1")->text());
        // Replaces whatever the dialog had filled in, so an empty field really means no arguments.
        d->ArgumentsEdit()->setText(ToQt(field));
        QTest::mouseClick(d->findChild<QPushButton*>(ok ? "BitBtn1" : "BitBtn2"), Qt::LeftButton);
    });
    FindAction(form, item)->trigger();
}

TEST_F(InputUiTest, CommandsMenuHasItsItemsShortcutsAndCtcpSubmenu) {
    // An empty shortcut stands for an action without one, since QKeySequence("") is the empty
    // sequence.
    struct {
        const char* name;
        const char* shortcut;
    } items[] = {{"Join1", "Ctrl+J"},  {"Part1", "Ctrl+P"}, {"List1", "Ctrl+L"},
                 {"Names1", "Ctrl+N"}, {"Quit1", "Ctrl+Q"}, {"opic2", ""}};
    for (auto& i : items) {
        QAction* a = FindAction(*form, i.name);
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(i.shortcut)) << i.name;
    }
    auto* ctcp = form->CommandsMenu()->findChild<QMenu*>("CTCP1");
    ASSERT_NE(ctcp, nullptr);
    QStringList names;
    for (QAction* a : ctcp->actions())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{"Finger1", "Ping1", "ime1", "Version1", "ClientInfo1", "Sound3"}));
    // Counts the entries directly in the menu. Submenus are left out, and so are entries without
    // an object name.
    int direct = 0;
    for (QAction* a : form->CommandsMenu()->actions())
        if (!a->menu() && !a->objectName().isEmpty())
            ++direct;
    EXPECT_GE(direct, 13);
}

TEST_F(InputUiTest, MenuShortcutsWorkFromTheInputLine) {
    std::string title;
    WhenModal([&](QWidget* w) {
        title = FromQt(w->windowTitle());
        static_cast<QDialog*>(w)->reject();
    });
    Key(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(title, "Command processor");
    EXPECT_EQ(Client().Commands().CommandIndex, 0);
    // Cleared so that the second check cannot be met by the title of the first dialog.
    title.clear();
    WhenModal([&](QWidget* w) {
        title = FromQt(w->windowTitle());
        static_cast<QDialog*>(w)->reject();
    });
    // The offscreen platform does not give the main window back its activation after a dialog.
    QApplication::setActiveWindow(form.get());
    Input()->setFocus();
    Key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(title, "Colors");
    // The colour character goes into the input line when the picker opens, so rejecting the dialog
    // does not take it back.
    EXPECT_EQ(InputText(), "\x03");
}

TEST_F(InputUiTest, CommandDialogRunsTheFilledTemplate) {
    std::string label;
    // The dialog adds the missing "#" to the channel and leaves the key as a second word. Joining
    // also makes "#chat" the active name.
    RunCommandDialog(*form, "Join1", "chat key", true, &label);
    EXPECT_EQ(label, "Enter the name of the channel you would like to join");
    EXPECT_EQ(Client().ActiveWindowName, "#chat");
    // Everything after the nick is one kick reason, so it gets the leading colon that lets a last
    // parameter contain blanks.
    RunCommandDialog(*form, "Kick1", "#c bob bad behaviour");
    RunCommandDialog(*form, "Ping1", "bob");
    // The slashes belong to the argument and must be sent as typed, not read as the start of
    // another command.
    RunCommandDialog(*form, "Nick1", "//x");
    // Part without an argument falls back to the active window, which is why it is set to "#a"
    // here.
    Client().ActiveWindowName = "#a";
    RunCommandDialog(*form, "Part1", "");
    RunCommandDialog(*form, "Notice1", "gone", false);
    EXPECT_EQ(Sent, (std::vector<std::string>{"JOIN #chat key", "KICK #c bob :bad behaviour",
                                              "PRIVMSG bob :\x01PING 123456789\x01", "NICK //x", "PART #a"}));
    // The index belongs to Notice1, the last dialog opened: it is set even though Cancel sends
    // nothing.
    EXPECT_EQ(Client().Commands().CommandIndex, 7);
    EXPECT_EQ(Client().Commands().CommandInput, "");
}

TEST_F(InputUiTest, ToolbarButtonsOpenJoinPartAndList) {
    Client().ActiveWindowName = "#a";
    // OkClick is called with the field untouched: LIST goes out without arguments and PART takes
    // the active window.
    WhenModal([](QWidget* w) { static_cast<TCommandDialog*>(w)->OkClick(); });
    form->findChild<QAction*>("ToolButtonList")->trigger();
    WhenModal([](QWidget* w) { static_cast<TCommandDialog*>(w)->OkClick(); });
    form->findChild<QAction*>("ToolButtonPart")->trigger();
    EXPECT_EQ(Sent, (std::vector<std::string>{"LIST", "PART #a"}));
}

TEST_F(InputUiTest, CommandDialogWhileDisconnectedSendsNothing) {
    Client().State().Connected = false;
    RunCommandDialog(*form, "Join1", "x");
    EXPECT_TRUE(Sent.empty());
}

TEST_F(InputUiTest, ColorConsoleTypesTheCodeAndTheNumber) {
    // The caret stands between the letters, so the colour character and the digit must go in there
    // and give "a", the code, "4", "b".
    SetInput("ab", 1);
    WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_4); });
    FindAction(*form, "Colorconsole2")->trigger();
    EXPECT_EQ(InputText(), "a\x03"
                           "4b");
    // Shift with a digit chooses the cells 10 to 15; a click chooses too.
    SetInput("");
    WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_3, Qt::ShiftModifier); });
    FindAction(*form, "Colorconsole2")->trigger();
    EXPECT_EQ(InputText(), "\x03"
                           "13");
    SetInput("");
    WhenModal(
        [](QWidget* w) { QTest::mouseClick(static_cast<TColorPickerDialog*>(w)->Cell(7), Qt::LeftButton); });
    FindAction(*form, "Colorconsole2")->trigger();
    EXPECT_EQ(InputText(), "\x03"
                           "7");
    // Closing without a choice leaves the colour code alone.
    SetInput("");
    WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    FindAction(*form, "Colorconsole2")->trigger();
    EXPECT_EQ(InputText(), "\x03");
    // The mode must be back at 0 once the picker is closed, also when it was left without a
    // choice.
    EXPECT_EQ(Client().Commands().QuickEditMode, 0);
}

TEST_F(InputUiTest, ColorPickerGivesTheFocusBackToTheInputLine) {
    // Opened while the output view has the focus (a click into the text, then Ctrl+K).
    auto* view = dynamic_cast<QWidget*>(Client().Windows().At(0).OutputView.get());
    ASSERT_TRUE(view);
    // A colour code typed, and the line colour closed after its first step.
    for (const char* item : {"Colorconsole2", "ColorPicker1"}) {
        SetInput("");
        view->setFocus();
        QApplication::processEvents();
        // Makes sure the focus really is outside the input line; otherwise the check at the end
        // would pass without the picker doing anything.
        ASSERT_EQ(QApplication::focusWidget(), view);
        const bool code = std::string(item) == "Colorconsole2";
        // Code mode closes after one choice, so a digit ends it. The line colour would go on to
        // its background step, so Esc closes it here.
        WhenModal([code](QWidget* w) { QTest::keyClick(w, code ? Qt::Key_4 : Qt::Key_Escape); });
        FindAction(*form, item)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), Input()) << item;
    }
}

TEST_F(InputUiTest, SetLineColorTakesForegroundThenBackground) {
    auto& s = Client().Settings();
    std::vector<std::string> titles;
    // Both steps take place in the same dialog, so one handler presses both keys and sees the
    // title change in between.
    WhenModal([&](QWidget* w) {
        titles.push_back(FromQt(w->windowTitle()));
        QTest::keyClick(w, Qt::Key_1);
        titles.push_back(FromQt(w->windowTitle()));
        // With Shift held the key arrives as "!" and not as 1. The picker must still read it as
        // digit 1 plus 10, which gives cell 11.
        QTest::keyClick(w, Qt::Key_Exclam, Qt::ShiftModifier); // Shift+1 as the US layout gives it
    });
    FindAction(*form, "ColorPicker1")->trigger();
    EXPECT_EQ(s.ForeColor, 1);
    EXPECT_EQ(s.BackColor, 11);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Foreground (close for auto)", "Background (close for auto)"}));
    EXPECT_EQ(Client().Commands().QuickEditMode, 0);
    // The line colour is stored in the settings alone; unlike code mode it writes nothing into the
    // input line.
    EXPECT_EQ(InputText(), "");

    // Esc at once leaves both at -1; Shift+Esc does not close.
    WhenModal([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    FindAction(*form, "ColorPicker1")->trigger();
    EXPECT_EQ(s.ForeColor, -1);
    EXPECT_EQ(s.BackColor, -1);

    // The chosen colour goes in front of what is typed next.
    WhenModal([](QWidget* w) {
        // The digit sets the foreground and Esc skips the background, which stays -1. The prefix
        // is then the colour character and a two-digit "04" with no comma part.
        QTest::keyClick(w, Qt::Key_4);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    FindAction(*form, "ColorPicker1")->trigger();
    Client().ActiveWindowName = "#a";
    QTest::keyClicks(Input(), "hi");
    Key(Qt::Key_Return);
    EXPECT_EQ(Sent.back(), "PRIVMSG #a :\x03"
                           "04hi");
}

TEST_F(InputUiTest, QuickEntryForTargetAndServer) {
    auto& s = Client().Settings();
    s.Servers = {"host:6667"};
    s.ServerCount = 1;
    {
        // The second argument selects what is entered: 1 for the channel or nick, 0 for the
        // server.
        TQuickEntryDialog entry(Client(), 1, form.get());
        EXPECT_EQ(FromQt(entry.windowTitle()), "Channel/Nick");
        QTest::keyClicks(entry.Edit(), " #Target ");
        QTest::keyClick(entry.Edit(), Qt::Key_Return);
        // The name is taken exactly as typed, with the blanks on both sides.
        EXPECT_EQ(Client().ActiveWindowName, " #Target ");
        EXPECT_EQ(entry.result(), QDialog::Accepted);
    }
    struct {
        const char* typed;
        int active;
        size_t count;
    } cases[] = {{"host:abc", 0, 1}, {"host:0", 0, 1}, {"irc.test", 1, 2}, {"HOST:6667", 0, 2}};
    // The cases build on one another. A port that is not a number or is 0 is refused and leaves
    // one server. "irc.test" needs no port and is added as index 1. "HOST:6667" matches the first
    // entry regardless of case, so that one becomes active again and the count stays 2.
    for (auto& c : cases) {
        TQuickEntryDialog entry(Client(), 0, form.get());
        EXPECT_EQ(FromQt(entry.windowTitle()), "Server:port");
        QTest::keyClicks(entry.Edit(), c.typed);
        QTest::keyClick(entry.Edit(), Qt::Key_Return);
        EXPECT_EQ(s.ActiveServer, c.active) << c.typed;
        EXPECT_EQ(s.Servers.size(), c.count) << c.typed;
    }
    // The server tab shows the host without its port, in the spelling of the stored entry and not
    // as typed last.
    EXPECT_EQ(Client().Windows().At(0).WindowName, "host");
}

} // namespace

#include "support/language_fixture.h"

namespace {

TEST_F(InputUiTest, DialogsTakeTheirTextsFromTheLanguageFile) {
    QFile f(home.filePath("Test.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(LanguageFileText(CompleteLanguage("T")));
    // Closing writes out the buffered text, which has to be on disk before the language file is
    // loaded.
    f.close();
    ASSERT_TRUE(Client().Language().LoadLanguageFile("Test.lng"));

    std::vector<std::string> texts;
    WhenModal([&](QWidget* w) {
        texts.push_back(FromQt(w->windowTitle()));
        texts.push_back(FromQt(w->findChild<QLabel*>("Label1")->text()));
        texts.push_back(FromQt(w->findChild<QPushButton*>("BitBtn1")->text()));
        static_cast<QDialog*>(w)->reject();
    });
    FindAction(*form, "Kick1")->trigger();
    WhenModal([&](QWidget* w) {
        texts.push_back(FromQt(w->windowTitle()));
        // Choosing a cell moves the picker to its background step, so the second title read is a
        // different text.
        QTest::keyClick(w, Qt::Key_2);
        texts.push_back(FromQt(w->windowTitle()));
        static_cast<QDialog*>(w)->reject();
    });
    FindAction(*form, "ColorPicker1")->trigger();
    WhenModal([&](QWidget* w) {
        texts.push_back(FromQt(w->windowTitle()));
        texts.push_back(FromQt(w->findChild<QLabel*>("Label3")->text()));
        static_cast<QDialog*>(w)->reject();
    });
    // The double click goes to the viewport, the child widget in which a Qt scroll area receives
    // its mouse events. It opens the multi-line window.
    QTest::mouseDClick(Input()->viewport(), Qt::LeftButton);
    // The texts follow the order of opening: three from the command dialog, two titles from the
    // colour picker and two from the multi-line window.
    EXPECT_EQ(texts, (std::vector<std::string>{"T Cmd 1", "T Cmd 9", "T Cmd 2", "T Colors 2", "T Colors 3",
                                               "T Multiline 1", "T Multiline 5"}));
}

} // namespace
