/*
 * Drives the options dialog through its real widgets on a real main window in a temporary home.
 * Most tests prepare the live settings, open the dialog, change controls found by object name,
 * then end it with OK or Cancel and look at the settings again. Sound changes reach the live
 * settings while the dialog is open and are rolled back on cancel, while other edits wait for OK.
 * Modal boxes and file or font choosers are answered by timers or replaced callbacks, which have
 * to be set before the call that opens them.
 */
#include "app/client.h"
#include "app/shell.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "app/ui/main_window.h"
#include "config/ui/options_dialog.h"
#include "notify/sound_events.h"
#include "options/settings_dump.h"
#include "plugins/plugins.h"
#include "protocol/server_link.h"
#include "support/language_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

namespace {

class OptionsDialog : public testing::Test {
protected:
    // The window is made here and not as a plain member value, so the temporary home exists first;
    // TearDown drops it while that home is still there.
    void SetUp() override { form = std::make_unique<TMainWindow>(); }
    void TearDown() override { form.reset(); }

    // The live record, not a copy: dialog actions show through it at once.
    TSettings& S() { return form->Client().Settings(); }
    std::unique_ptr<TOptionsDialog> Open(TOptionsPage page = TOptionsPage::Connect) {
        return std::make_unique<TOptionsDialog>(*form, page);
    }
    template <class W> static W* Child(QWidget* dialog, const char* name) {
        // A missing name is reported here, so the log shows which control was not found before a
        // caller uses the null result.
        W* w = dialog->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Sends the press straight to the widget and returns when it has been handled, so neither
    // focus nor a running event loop is needed.
    static void Key(QWidget* w, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    }
    // Goes through key presses, unlike setText, so limits that apply to typing take effect.
    static void Type(QLineEdit* e, const QString& text) {
        for (QChar c : text)
            Key(e, 0, QString(c));
    }
    static QStringList Items(QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // Answers the next message box with `button` as soon as it is shown.
    static void AnswerNextQuestion(QMessageBox::StandardButton button) {
        // The box blocks its caller in a nested event loop, and the zero timer fires inside that
        // loop. This has to be called before the click that raises the question.
        QTimer::singleShot(0, [button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->button(button)->click();
        });
    }

    TTempHome home;
    std::unique_ptr<TMainWindow> form;
};

} // namespace

TEST_F(OptionsDialog, OkWithoutChangesKeepsEverySetting) {
    // The defaults show that opening adds nothing; the edited record shows that nothing is dropped
    // or reset.
    for (const TSettings& start : {TSettings(), EditedSettings()}) {
        S() = start;
        // Taken before Open, since the open dialog changes EnableSound.
        std::string before = SettingsDump(S());
        auto d = Open();
        d->OkClick();
        EXPECT_EQ(SettingsDump(S()), before);
    }
}

TEST_F(OptionsDialog, CancelChangesNothingAndRestoresSounds) {
    S() = EditedSettings();
    std::string before = SettingsDump(S());
    auto d = Open(TOptionsPage::Sounds);
    EXPECT_FALSE(S().EnableSound); // quiet while open
    Child<QLineEdit>(d.get(), "EditNickname")->setText("Changed");
    Child<QCheckBox>(d.get(), "CheckBoxDisableDCC")->setChecked(false);
    auto* events = Child<QListWidget>(d.get(), "ListBox5");
    auto* file = Child<QPushButton>(d.get(), "Button2");
    events->setCurrentRow(3);
    EXPECT_EQ(file->text(), "/sounds/notice.wav");
    // The button has two roles: with a file set a click removes it, without one it asks for a
    // file.
    file->click(); // removes the file
    EXPECT_EQ(S().SoundFiles[3], "");
    EXPECT_EQ(file->text(), "No Sound");
    // Replaces the file chooser, so no modal window opens during the test.
    d->ChooseSoundFile = [] { return std::string("/tmp/new.ogg"); };
    events->setCurrentRow(4);
    file->click();
    EXPECT_EQ(S().SoundFiles[4], "/tmp/new.ogg");
    // The slider runs opposite to the volume: 90 means 100 - 90 = 10. The value is applied at
    // once, so it can be heard while dragging.
    Child<QSlider>(d.get(), "TrackBar1")->setValue(90);
    EXPECT_EQ(S().SoundVolume, 10);
    EXPECT_EQ(form->Client().Sounds().LastVolumeApplied, 10);
    d->CancelClick();
    EXPECT_EQ(SettingsDump(S()), before);
    // Restoring the stored number is not enough; the sound output has to be told the old volume
    // again.
    EXPECT_EQ(form->Client().Sounds().LastVolumeApplied, 40);
}

TEST_F(OptionsDialog, NoToTheReconnectQuestionDiscardsEverything) {
    S() = EditedSettings();
    // Together with the changed server row below this is what raises the question at OK.
    form->Client().State().Connected = true;
    std::string before = SettingsDump(S());
    auto d = Open();
    auto* servers = Child<QListWidget>(d.get(), "ServerList");
    ASSERT_EQ(Items(servers), (QStringList{"alpha.example:6667", "Beta.example:7000", "gamma.example:6697"}));
    EXPECT_EQ(servers->currentRow(), 1);
    servers->setCurrentRow(2);
    Child<QLineEdit>(d.get(), "EditRealName")->setText("Someone Else");
    // Sets the live volume to 100, so that answering No has something to roll back.
    Child<QSlider>(d.get(), "TrackBar1")->setValue(0);
    // Queued first, because OkClick does not return until the box is answered.
    AnswerNextQuestion(QMessageBox::No);
    d->OkClick();
    EXPECT_EQ(SettingsDump(S()), before);
}

TEST_F(OptionsDialog, ClearedNicknameGetsAGeneratedOne) {
    auto d = Open();
    Child<QLineEdit>(d.get(), "EditNickname")->clear();
    d->OkClick();
    const std::string& n = S().Nickname;
    // 4 to 8 letters is the range GenerateName(5, 3) gives, with the first letter capitalized.
    ASSERT_GE(n.size(), 4u);
    ASSERT_LE(n.size(), 8u);
    EXPECT_TRUE(n[0] >= 'A' && n[0] <= 'Z') << n;
    for (size_t i = 1; i < n.size(); ++i)
        EXPECT_TRUE(n[i] >= 'a' && n[i] <= 'z') << n;
}

TEST_F(OptionsDialog, GeneratorBoxesFillTheirEdits) {
    auto d = Open();
    auto* nick = Child<QLineEdit>(d.get(), "EditNickname");
    auto* email = Child<QLineEdit>(d.get(), "EditEmail");
    Child<QCheckBox>(d.get(), "CheckBox1")->click();
    Child<QCheckBox>(d.get(), "CheckBox2")->click();
    EXPECT_NE(nick->text(), "Quorvel");
    EXPECT_TRUE(nick->text().at(0).isUpper());
    EXPECT_TRUE(email->text().endsWith(".org") && email->text().contains('@')) << email->text().toStdString();
}

TEST_F(OptionsDialog, GeneratorBoxesSayTheyReplaceTheValue) {
    auto d = Open();
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3"}) {
        QString tip = Child<QCheckBox>(d.get(), name)->toolTip();
        EXPECT_TRUE(tip.contains("random")) << name << " " << tip.toStdString();
    }
}

TEST_F(OptionsDialog, AServerAddedWithPlusIsSelectedAndConnectedTo) {
    S().Servers = {"b.example:6667", "d.example:6667"};
    S().ServerCount = 2;
    S().ActiveServer = 1;
    auto d = Open();
    auto* edit = Child<QLineEdit>(d.get(), "ServerEdit");
    auto* list = Child<QListWidget>(d.get(), "ServerList");
    // Sorts in between the other two and lands on row 1, the row d.example had. The active index
    // is then the same number as before, so the check goes by the entry's text.
    edit->setText("c.example:6697");
    Child<QToolButton>(d.get(), "ServerAdd")->click();
    EXPECT_EQ(list->currentItem()->text(), "c.example:6697");
    d->OkClick();
    EXPECT_EQ(S().ActiveServerEntry(), "c.example:6697");
}

TEST_F(OptionsDialog, FontDialogOpensOnTheFontTheViewsDraw) {
    // A stored family that is not installed: the views draw a stand-in, and the dialog shows it.
    S().FName = "No Such Font Family";
    S().FSize = 13;
    auto d = Open(TOptionsPage::Colors);
    QFont offered;
    d->ChooseFont = [&](QFont& f) {
        // False stands for a cancelled font dialog; the test only wants the font it was offered.
        offered = f;
        return false;
    };
    Child<QPushButton>(d.get(), "Button1")->click();
    EXPECT_TRUE(QFontDatabase::families().contains(offered.family())) << offered.family().toStdString();
    // QFontInfo tells which family is really drawn, so equality means the offered font is no
    // longer a name waiting for substitution.
    EXPECT_EQ(offered.family(), QFontInfo(offered).family());
    EXPECT_EQ(offered.pointSize(), 13);
}

TEST_F(OptionsDialog, TheLastServerCannotBeRemoved) {
    S().Servers = {"a:1", "b:1", "c:1"};
    S().ServerCount = 3;
    auto d = Open();
    auto* list = Child<QListWidget>(d.get(), "ServerList");
    auto* remove = Child<QToolButton>(d.get(), "ServerRemove");
    list->setCurrentRow(2);
    remove->click();
    EXPECT_EQ(Items(list), (QStringList{"a:1", "b:1"}));
    EXPECT_EQ(list->currentRow(), 1); // the last one, as the same position is gone
    // The Delete key must follow the same rule as the button, so both are tried, also on the last
    // entry.
    Key(list, Qt::Key_Delete);
    EXPECT_EQ(Items(list), QStringList{"a:1"});
    remove->click();
    Key(list, Qt::Key_Delete);
    EXPECT_EQ(Items(list), QStringList{"a:1"});
    d->OkClick();
    EXPECT_EQ(S().Servers, std::vector<std::string>{"a:1"});
    EXPECT_EQ(S().ServerCount, 1);
}

TEST_F(OptionsDialog, ServerEntriesAreNormalisedAndSorted) {
    auto d = Open();
    auto* edit = Child<QLineEdit>(d.get(), "ServerEdit");
    auto* add = Child<QToolButton>(d.get(), "ServerAdd");
    auto* list = Child<QListWidget>(d.get(), "ServerList");
    edit->setText("  Alpha.example");
    add->click();
    EXPECT_EQ(edit->text(), "");
    edit->setText("bad:0");
    add->click();
    // A refused text stays in the edit, while an accepted one clears it.
    EXPECT_EQ(edit->text(), "bad:0"); // refused, kept for correcting
    EXPECT_EQ(Items(list), (QStringList{"Alpha.example:6667", "localhost:6667"}));
    // Emits the list's signal directly in place of a mouse click, which copies the entry back into
    // the edit.
    list->itemClicked(list->item(0));
    EXPECT_EQ(edit->text(), "Alpha.example:6667");
}

TEST_F(OptionsDialog, ChannelsGetAPrefixAndKeepTheirSelection) {
    auto d = Open(TOptionsPage::Channels);
    auto* edit = Child<QLineEdit>(d.get(), "ChannelEdit");
    auto* add = Child<QToolButton>(d.get(), "ChannelAdd");
    auto* list = Child<QListWidget>(d.get(), "ChannelList");
    for (const char* typed : {"  quorvel key", "&local", "#Zed"}) {
        edit->setText(typed);
        add->click();
    }
    // Order ignores case, so #Zed follows #quorvel, and '&' comes after '#'.
    EXPECT_EQ(Items(list), (QStringList{"#general", "#quorvel key", "#Zed", "&local"}));
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    // NoUpdate moves the current row without touching the selection. The two are stored
    // separately: selected rows 1 and 3 become HotChannels, current row 2 becomes ActiveChannel.
    list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    d->OkClick();
    EXPECT_EQ(S().Channels, (std::vector<std::string>{"#general", "#quorvel key", "#Zed", "&local"}));
    EXPECT_EQ(S().ChannelCount, 4);
    EXPECT_EQ(S().HotChannels, (std::vector<int>{1, 3}));
    EXPECT_EQ(S().ActiveChannel, 2);
}

// Every control the key table declares is on the dialog under its name, of its kind, with its
// caption and edit limit; the Misc and Security boxes list theirs in table order.
TEST_F(OptionsDialog, EveryDeclaredControlIsBuiltFromTheTable) {
    auto d = Open();
    std::map<std::string, std::vector<std::string>> listed;
    for (const TSettingDecl& decl : SettingDecls()) {
        const TDialogControl& c = decl.control;
        if (!c.Edited())
            continue;
        // Names the setting in failure messages, which would otherwise look alike for all turns of
        // the loop.
        SCOPED_TRACE(decl.key);
        QWidget* w = d->findChild<QWidget*>(c.objectName);
        ASSERT_NE(w, nullptr);
        switch (c.kind) {
        case TControlKind::Check:
        // Shares the check above because just the caption and the place are tested here, not the
        // inverted value.
        case TControlKind::InverseCheck: {
            auto* box = qobject_cast<QCheckBox*>(w);
            ASSERT_NE(box, nullptr);
            // The ping and away captions carry their number edit's value.
            if (!QString(c.caption).contains("%s"))
                EXPECT_EQ(box->text(), c.caption);
            // An empty group name means the box is not part of a listed group.
            if (*c.listedIn) {
                ASSERT_NE(box->parentWidget(), nullptr);
                EXPECT_EQ(box->parentWidget()->objectName(), c.listedIn);
                listed[c.listedIn].push_back(c.objectName);
            }
            break;
        }
        case TControlKind::Edit:
        case TControlKind::NumberEdit:
        case TControlKind::PositiveNumberEdit: {
            auto* edit = qobject_cast<QLineEdit*>(w);
            ASSERT_NE(edit, nullptr);
            if (decl.editLimit > 0) {
                edit->clear();
                // Types one character more than allowed. The digit 1 is valid for plain, number
                // and positive number edits alike, so a shorter result comes from the limit.
                Type(edit, QString(decl.editLimit + 1, '1'));
                EXPECT_EQ(edit->text().size(), decl.editLimit);
            }
            break;
        }
        case TControlKind::Combo:
            EXPECT_NE(qobject_cast<QComboBox*>(w), nullptr);
            break;
        case TControlKind::None:
            break;
        }
    }
    // The vector keeps the order of the declarations, so a moved or missing entry fails here.
    EXPECT_EQ(listed[kSecurityChecks],
              (std::vector<std::string>{"CheckBoxDisableDCC", "CheckBoxDisableCTCP", "CheckBoxDisablePrivate",
                                        "CheckBoxDisableRun", "CheckBoxDisablePlugins", "CheckBoxAutoGet"}));
    // The start-with-system box, no setting, stands just above the single-instance box.
    auto* misc = Child<QGroupBox>(d.get(), kMiscChecks);
    auto* layout = misc->layout();
    // The position in the layout is compared, since this box has no declaration that could put it
    // in order.
    int start = layout->indexOf(Child<QCheckBox>(d.get(), "CheckBoxStartWithSystem"));
    EXPECT_EQ(start + 1, layout->indexOf(Child<QCheckBox>(d.get(), "CheckBoxOneInstance")));
    EXPECT_EQ(layout->indexOf(Child<QCheckBox>(d.get(), "CheckBoxTimestamp")), 0);
    d->CancelClick();
}

TEST_F(OptionsDialog, DisablePluginsTurnsPluginsOffAtOk) {
    form->Client().Plugins().PluginsEnabled = 3;
    auto d = Open(TOptionsPage::Security);
    Child<QCheckBox>(d.get(), "CheckBoxDisablePlugins")->setChecked(true);
    // Ticking the box does nothing yet; the plugins are switched off once, at OK.
    EXPECT_EQ(form->Client().Plugins().DisableAllCalls, 0);
    d->OkClick();
    EXPECT_EQ(form->Client().Plugins().DisableAllCalls, 1);
    EXPECT_TRUE(S().DisablePlugins);
}

TEST_F(OptionsDialog, StoredSchemesOtherThanTheFirstNeverChange) {
    S() = EditedSettings();
    // A copy, not a reference, so it still holds the old colors after OK.
    const TColorIdx second = S().ColorSchemes[1];
    auto d = Open(TOptionsPage::Colors);
    auto* schemes = Child<QComboBox>(d.get(), "ComboBox2");
    EXPECT_EQ(schemes->count(), 2);
    EXPECT_EQ(schemes->currentIndex(), 1);
    EXPECT_FALSE(d->ColorsEdited());
    // The word "Text" sits at the start of the preview.
    d->PreviewClick(1);
    EXPECT_EQ(d->SelectedSlotWord(), "Text");
    EXPECT_EQ(Child<QGroupBox>(d.get(), "GroupBoxColors")->title(), "Colors - Text");
    Child<QWidget>(d.get(), "ColorBox4")->setFocus();
    // Space on a color box acts like a click and picks color 4, stored as the two-digit text "04".
    Key(Child<QWidget>(d.get(), "ColorBox4"), Qt::Key_Space, " ");
    // The edit starts with the second scheme active, but edits belong to the first one, so the
    // combo box moves there and the second stays untouched.
    EXPECT_EQ(schemes->currentIndex(), 0); // back to the first scheme
    EXPECT_TRUE(d->ColorsEdited());
    EXPECT_EQ(d->EditColors()[SlotText], "04");
    d->OkClick();
    EXPECT_EQ(S().ColorSchemes[1], second);
    EXPECT_EQ(S().ColorSchemes[0][SlotText], "04");
    EXPECT_EQ(S().ColorSchemeActive, 0);
    EXPECT_EQ(S().ActiveColors[SlotText], "04");
}

TEST_F(OptionsDialog, ColourEditorPreviewAndBackground) {
    auto d = Open(TOptionsPage::Colors);
    QString text = d->Preview()->toPlainText();
    QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Text           Kick           Topic");
    EXPECT_EQ(lines[5], "Join           Quit           >400-Code");
    // The first run of three blanks begins right after "Text" at position 4; one further is safely
    // inside the gap. No word there means the background is being edited.
    int blank = text.indexOf("   ") + 1;
    d->PreviewClick(blank);
    EXPECT_EQ(d->SelectedSlotWord(), "");
    EXPECT_EQ(Child<QGroupBox>(d.get(), "GroupBoxColors")->title(), "Colors - Background");
    d->ColorBoxClick(12);
    EXPECT_EQ(d->EditColors()[SlotBackground], "12");
    EXPECT_EQ(d->Preview()->palette().color(QPalette::Base), QColor(0, 0, 255));
    // Hovering finds the word under the pointer and underlines it.
    int at = text.indexOf("200-299-Code") + 3;
    d->PreviewHover(at);
    EXPECT_EQ(d->HoveredSlotWord(), "200-299-Code");
    QTextCursor c(d->Preview()->document());
    // charFormat describes the character before the cursor, so the position has to be one past the
    // character of interest.
    c.setPosition(at + 1);
    EXPECT_TRUE(c.charFormat().fontUnderline());
    // The word colours come from the edited copy.
    d->PreviewClick(at);
    d->ColorBoxClick(9);
    // Single digits are padded: 9 is stored as "09".
    EXPECT_EQ(d->EditColors()[SlotCode200], "09");
    c.setPosition(text.indexOf("200-299-Code") + 1);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 255, 0));
}

TEST_F(OptionsDialog, FontDialogEditsTheFont) {
    auto d = Open(TOptionsPage::Colors);
    // Stands in for a user who picks a font and confirms: it fills the font in and returns true.
    d->ChooseFont = [](QFont& f) {
        f = QFont("DejaVu Sans Mono", 14);
        f.setItalic(true);
        return true;
    };
    Child<QPushButton>(d.get(), "Button1")->click();
    EXPECT_TRUE(d->ColorsEdited());
    d->OkClick();
    EXPECT_EQ(S().FName, "DejaVu Sans Mono");
    EXPECT_EQ(S().FSize, 14);
    EXPECT_EQ(S().FStyle, "[.I..]");
}

TEST_F(OptionsDialog, CaptionUpdatersAndEditLimits) {
    auto d = Open();
    auto* ping = Child<QLineEdit>(d.get(), "EditPingTime");
    auto* box = Child<QCheckBox>(d.get(), "CheckBoxPing");
    EXPECT_EQ(box->text(), "Ping server every 60 seconds");
    ping->setText("45");
    EXPECT_EQ(box->text(), "Ping server every 45 seconds");
    ping->setText("4x");
    // One wrong character empties the whole edit instead of being stripped, so the caption is left
    // with two blanks where the number was.
    EXPECT_EQ(ping->text(), "");
    EXPECT_EQ(box->text(), "Ping server every  seconds");
    ping->setText("-1");
    EXPECT_EQ(ping->text(), "");
    auto* away = Child<QCheckBox>(d.get(), "CheckBoxEnableAway");
    EXPECT_EQ(away->text(), "Enable after 10 minutes");
    // Typing stops at the limit; a longer stored value is shown whole.
    ping->clear();
    Type(ping, "12345");
    EXPECT_EQ(ping->text(), "123");
    auto* nick = Child<QLineEdit>(d.get(), "EditNickname");
    nick->clear();
    Type(nick, QString(40, 'n'));
    EXPECT_EQ(nick->text().size(), 32);
    // setText must keep all 40 characters, so the limit of 32 cannot be QLineEdit's own maxLength,
    // which would cut the text.
    nick->setText(QString(40, 'm'));
    EXPECT_EQ(nick->text().size(), 40);
    Key(nick, Qt::Key_Backspace);
    EXPECT_EQ(nick->text().size(), 39); // shortening a long stored value works
    // Still over the limit at 39, so typing is refused while deleting worked.
    Type(nick, "x");
    EXPECT_EQ(nick->text().size(), 39);
}

TEST_F(OptionsDialog, SoundPageWithoutASoundLibrary) {
    // A machine without sound output: the library is released before the dialog opens.
    form->Client().Sounds().FreeSoundOutput();
    form->Client().Sounds().UnloadSoundLibrary();
    ASSERT_FALSE(form->Client().Sounds().SoundLibraryLoaded());
    // 1 + 80 + 4 = 85 characters, so the button shows the shortened 27 + 4 + 30 = 61 while the
    // tooltip keeps the full path.
    S().SoundFiles[0] = "/" + std::string(80, 's') + ".wav";
    auto d = Open(TOptionsPage::Sounds);
    auto* play = Child<QToolButton>(d.get(), "BitBtn9");
    auto* stop = Child<QToolButton>(d.get(), "BitBtn12");
    EXPECT_FALSE(play->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    auto* events = Child<QListWidget>(d.get(), "ListBox5");
    EXPECT_EQ(events->count(), 20);
    EXPECT_EQ(events->item(15)->text(), "Ping? Pong!");
    EXPECT_EQ(events->currentRow(), 0);
    auto* file = Child<QPushButton>(d.get(), "Button2");
    EXPECT_EQ(file->text().size(), 61);
    EXPECT_EQ(file->toolTip().toStdString(), S().SoundFiles[0]);
    EXPECT_EQ(Child<QSlider>(d.get(), "TrackBar1")->value(), 0);
}

TEST_F(OptionsDialog, OpeningPage) {
    EXPECT_EQ(NextOptionsPage(*form), TOptionsPage::Connect);
    // Other and Security are opened again next time, while Colors falls back to Connect.
    // Cancelling is enough to remember the page.
    for (auto [shown, next] : {std::pair{TOptionsPage::Other, TOptionsPage::Other},
                               std::pair{TOptionsPage::Colors, TOptionsPage::Connect},
                               std::pair{TOptionsPage::Security, TOptionsPage::Security}}) {
        auto d = Open(TOptionsPage::Connect);
        d->Pages()->setCurrentIndex(static_cast<int>(shown));
        d->CancelClick();
        EXPECT_EQ(NextOptionsPage(*form), next);
    }
    auto d = Open(TOptionsPage::Sounds);
    // The enum values double as tab positions, so reordering the tabs means reordering the enum.
    EXPECT_EQ(d->Pages()->currentIndex(), static_cast<int>(TOptionsPage::Sounds));
    EXPECT_EQ(d->Pages()->count(), 9);
}

TEST_F(OptionsDialog, FileMenuItemOpensTheDialog) {
    QAction* options = form->findChild<QAction*>("Options1");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(form->FileMenu()->actions().contains(options));
    EXPECT_EQ(options->shortcut(), QKeySequence(Qt::ALT | Qt::Key_O));
    bool seen = false;
    // The menu item runs the dialog modally, so trigger returns only once this timer has closed
    // it. The flag proves that the timer really met the dialog.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TOptionsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = d->windowTitle() == "Options";
        d->reject();
    });
    options->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(OptionsDialog, DestroyedWithoutAnswerGivesTheSoundBack) {
    S().EnableSound = true;
    {
        auto d = Open();
        // The guard for a dialog that goes away with neither OK nor Cancel: leaving the block
        // destroys it, and sound must be back on.
        EXPECT_FALSE(S().EnableSound);
    }
    EXPECT_TRUE(S().EnableSound);
}

TEST_F(OptionsDialog, PerformLinesRoundTrip) {
    S().Perform = {"/join #a", "", "/mode +i"};
    auto d = Open(TOptionsPage::Perform);
    d->OkClick();
    EXPECT_EQ(S().Perform, (std::vector<std::string>{"/join #a", "", "/mode +i"}));
    // An empty memo must come back as no lines, not as one empty line.
    S().Perform.clear();
    auto d2 = Open(TOptionsPage::Perform);
    d2->OkClick();
    EXPECT_TRUE(S().Perform.empty());
}

TEST_F(OptionsDialog, EscInThePerformMemoActsAsCancel) {
    S().SoundVolume = 30;
    auto d = Open(TOptionsPage::Perform);
    auto* memo = Child<QPlainTextEdit>(d.get(), "MemoPerform");
    memo->setPlainText("/join #new");
    Child<QSlider>(d.get(), "TrackBar1")->setValue(0);
    d->show();
    memo->setFocus();
    // Sent to the memo itself, since the focused editor receives the key first and must not
    // swallow it.
    Key(memo, Qt::Key_Escape);
    EXPECT_TRUE(d->Finished());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(S().Perform.empty());
    // The slider had already set the live volume to 100; Escape has to undo this like the Cancel
    // button.
    EXPECT_EQ(S().SoundVolume, 30);
}

TEST_F(OptionsDialog, YesToTheReconnectQuestionRunsTheConnectCommand) {
    S().Servers = {"a.example:6667", "b.example:6667"};
    S().ServerCount = 2;
    form->Client().State().Connected = true;
    int connects = 0;
    // Replaces the real command. Clearing the flag imitates what it does while connected, and the
    // dialog then has to treat the program as disconnected.
    form->Shell().Connect = [&] {
        ++connects;
        form->Client().State().Connected = false; // connected: the command disconnects
    };
    auto d = Open();
    Child<QListWidget>(d.get(), "ServerList")->setCurrentRow(1);
    Child<QLineEdit>(d.get(), "EditNickname")->setText("Fresh");
    AnswerNextQuestion(QMessageBox::Yes);
    d->OkClick();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(S().ActiveServer, 1);
    EXPECT_EQ(S().Nickname, "Fresh"); // no longer connected: taken at once
    // The first window is named after the new server's host, without the port.
    EXPECT_EQ(form->Client().Windows().At(0).WindowName, "b.example");
}

TEST_F(OptionsDialog, OneInstanceOffAndOnAgainFollowsTheListener) {
    S().OneInstance = true;
    // The listener is started by hand so the first turn, which switches it off, has something to
    // stop.
    form->SingleInstance().Listen();
    ASSERT_TRUE(form->SingleInstance().Listening());
    for (bool on : {false, true, false}) {
        auto d = Open(TOptionsPage::Misc);
        Child<QCheckBox>(d.get(), "CheckBoxOneInstance")->setChecked(on);
        d->OkClick();
        EXPECT_EQ(S().OneInstance, on);
        EXPECT_EQ(form->SingleInstance().Listening(), on);
        EXPECT_EQ(ReadOneInstanceAtStart(), on); // written to the settings file at once
    }
}

TEST_F(OptionsDialog, RunAtSystemStartupWritesAndRemovesTheAutostartEntry) {
    const bool hadOld = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // Points the autostart folder into the temporary home, so the entry of the user running the
    // tests is left alone.
    qputenv("XDG_CONFIG_HOME", home.Path().toUtf8());
    const QString entry = home.Path() + "/autostart/quorvel.desktop";
    for (bool on : {true, false}) {
        auto d = Open(TOptionsPage::Misc);
        auto* box = Child<QCheckBox>(d.get(), "CheckBoxStartWithSystem");
        // The first turn finds no entry and an unticked box; the second finds the entry the first
        // one wrote.
        EXPECT_EQ(box->isChecked(), !on); // the box shows whether the entry exists
        box->setChecked(on);
        d->OkClick();
        EXPECT_EQ(QFileInfo::exists(entry), on);
    }
    // An unset variable and an empty one read the same through qgetenv, so the flag saved above
    // decides whether to restore or unset.
    if (hadOld)
        qputenv("XDG_CONFIG_HOME", old);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(OptionsDialog, PingEditSetsTheKeepAliveTimer) {
    auto d = Open();
    Child<QLineEdit>(d.get(), "EditPingTime")->setText("45");
    d->OkClick();
    EXPECT_EQ(S().PingTime, 45);
    // The setting is in seconds and the timer in milliseconds: 45 * 1000 = 45000.
    EXPECT_EQ(form->Client().Link().KeepAliveTimer()->interval(), 45000);
}
