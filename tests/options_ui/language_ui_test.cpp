/*
 * Exercises language files end to end: a test writes them into a temporary home, builds a main
 * window that lists them in its menu, triggers an item and reads the texts back from menus, tool
 * buttons, status panels and dialogs. The generated files give each entry a text made of tag,
 * section and number, such as "t Hints 2", so a wrong lookup shows which entry was used. Files
 * have to be written before the window is made, and elements added or registered by a test have to
 * be in place before the item is triggered.
 */
#include "app/client.h"
#include "app/ui/main_window.h"
#include "config/ini_file.h"
#include "config/language_tables.h"
#include "config/ui/language_ui.h"
#include "config/ui/options_dialog.h"
#include "support/language_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

QAction* ItemByText(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Looks at the stored English hint as well as the current tooltip, so a button can be found both
// before and after translation. Gives null when no button matches.
QAction* ToolByHint(TMainWindow& form, const QString& english) {
    for (QAction* a : form.ToolBar()->actions())
        if (a->property("quorvelEnglishHint").toString() == english || a->toolTip() == english)
            return a;
    return nullptr;
}

// Returns a list instead of one caption, so that no tick and more than one tick are both visible
// to a comparison.
QStringList Ticked(TMainWindow& form) {
    QStringList out;
    for (QAction* a : LanguageItems(form))
        if (a->isChecked())
            out << a->text();
    return out;
}

// Every action of the menu bar with a Main entry shows that entry's text.
void ExpectMenusTranslated(TMainWindow& form, const std::string& tag, int& checked) {
    // A std::function is used because the lambda calls itself for submenus and needs a name it can
    // capture.
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            // Separators have no text, and actions that carry a language caption are left out of
            // the comparison.
            if (a->isSeparator() || a->property("quorvelLanguageCaption").isValid())
                continue;
            QString english = a->property("quorvelEnglishCaption").toString();
            for (int k = 1; k <= 73; ++k) {
                // Ampersands mark keyboard mnemonics and are removed from the table text, so
                // "&File" is compared as "File".
                QString e = QString::fromLatin1(LanguageEnglish("Main", k)).remove('&');
                // Entries 6 and 7 belong to the same item, which shows one or the other depending
                // on the connection state, so its caption alone does not decide the entry. They
                // are checked separately.
                if (!english.isEmpty() && english == e && k != 6 && k != 7) {
                    EXPECT_EQ(a->text().toStdString(), TranslatedText(tag, "Main", k)) << e.toStdString();
                    ++checked;
                }
            }
            if (a->menu())
                walk(a->menu()->actions());
        }
    };
    walk(form.menuBar()->actions());
}

} // namespace

class LanguageUi : public testing::Test {
protected:
    // Each call builds a new window, which lets one test go through several program starts over
    // the same home.
    std::unique_ptr<TMainWindow> MakeForm() { return std::make_unique<TMainWindow>(); }
    // Being a fixture member, it outlives the windows that the test bodies hold in local
    // variables.
    TTempHome home;
};

TEST_F(LanguageUi, WithoutLanguageFilesTheMenuIsHiddenAndTextsAreEnglish) {
    auto form = MakeForm();
    EXPECT_FALSE(form->LanguageMenu()->menuAction()->isVisible());
    EXPECT_TRUE(LanguageItems(*form).isEmpty());
    EXPECT_EQ(form->FileMenu()->title(), "&File");
    // With no file loaded the lookup gives back the English text passed as its last argument.
    EXPECT_EQ(form->Client().Text("Main", 8, "Options"), "Options");
}

TEST_F(LanguageUi, MenuListsTheFilesWithTheirCaptions) {
    // The odd capitals are intended: the extension matches in either case, the caption gets one
    // leading capital, and the items come out sorted.
    home.WriteLanguage("RUSSIAN.lng", CompleteLanguage("ru"));
    home.WriteLanguage("english.LNG", CompleteLanguage("en"));
    // Has no language extension, so it must not appear in the menu.
    home.Write("notes.txt", "x");
    auto form = MakeForm();
    QStringList captions;
    for (QAction* a : LanguageItems(*form))
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"English", "Russian"}));
    EXPECT_TRUE(form->LanguageMenu()->menuAction()->isVisible());
}

TEST_F(LanguageUi, StartupChoiceByLocaleAndSetting) {
    home.WriteLanguage("Russian.lng", CompleteLanguage("ru"));
    home.WriteLanguage("English.lng", CompleteLanguage("en"));
    {
        auto form = MakeForm();
        // Matches no file, which leaves the choice to the flag: true picks Russian here and false
        // picks English in the next block.
        form->Client().Settings().Language = "unknown";
        ChooseStartupLanguage(*form, true);
        EXPECT_EQ(Ticked(*form), QStringList{"Russian"});
        EXPECT_EQ(form->FileMenu()->title().toStdString(), "ru Main 1");
        // The choice is written back, so "unknown" is replaced by the caption that was ticked.
        EXPECT_EQ(form->Client().Settings().Language, "Russian");
        EXPECT_EQ(form->Client().Language().TickedCaption, "Russian");
    }
    {
        auto form = MakeForm();
        form->Client().Settings().Language = "unknown";
        ChooseStartupLanguage(*form, false);
        EXPECT_EQ(Ticked(*form), QStringList{"English"});
    }
    {
        auto form = MakeForm();
        // A stored name is matched without regard to case and wins over the flag, which by itself
        // would give English.
        form->Client().Settings().Language = "rUSSIAN";
        ChooseStartupLanguage(*form, false);
        EXPECT_EQ(Ticked(*form), QStringList{"Russian"});
    }
}

TEST_F(LanguageUi, RefusedFileTicksNothingAndKeepsTexts) {
    auto bad = CompleteLanguage("bad");
    // A count of 0 in the Main section is what gets this file refused; its other sections stay
    // complete.
    bad["Main"]["Count"] = "0";
    home.WriteLanguage("Broken.lng", bad);
    home.WriteLanguage("Good.lng", CompleteLanguage("good"));
    auto form = MakeForm();
    // Items are sorted by caption, so Broken is 0 and Good is 1.
    QAction* broken = LanguageItems(*form)[0];
    QAction* good = LanguageItems(*form)[1];
    // Refused twice: first with nothing ticked, later with Good active. The second case shows that
    // a refusal neither moves the tick nor retranslates the menu.
    broken->trigger();
    EXPECT_TRUE(Ticked(*form).isEmpty());
    EXPECT_EQ(form->FileMenu()->title(), "&File");
    good->trigger();
    EXPECT_EQ(Ticked(*form), QStringList{"Good"});
    broken->trigger();
    EXPECT_EQ(Ticked(*form), QStringList{"Good"}); // the tick stays where it was
    EXPECT_EQ(form->FileMenu()->title().toStdString(), "good Main 1");
    // The lists hold what the refused file gave, so texts looked up later follow it.
    EXPECT_EQ(form->Client().Text("Text", 1, "joins"), "bad Text 1");
}

TEST_F(LanguageUi, NonIniFileIsRefused) {
    QByteArray junk;
    // Steps of 37 run through all 256 byte values before repeating, so the file holds zero bytes
    // and control characters as well.
    for (int i = 0; i < 2000; ++i)
        junk.append(static_cast<char>(i * 37));
    home.Write("Junk.lng", junk);
    auto form = MakeForm();
    // The file is still listed; its content is turned down when the item is triggered.
    ASSERT_EQ(LanguageItems(*form).size(), 1);
    LanguageItems(*form)[0]->trigger();
    EXPECT_TRUE(Ticked(*form).isEmpty());
}

TEST_F(LanguageUi, EveryMenuAndHintShowsTheFilesText) {
    home.WriteLanguage("Test.lng", CompleteLanguage("t"));
    auto form = MakeForm();
    // Items other subsystems add later are matched by their English captions too.
    auto* connect = new QAction("Connect", form.get());
    // Goes to the top of the File menu. For an empty menu value(0) gives null, and insertAction
    // then appends.
    form->FileMenu()->insertAction(form->FileMenu()->actions().value(0), connect);
    QMenu* colors = form->ViewMenu()->addMenu("Colors");
    colors->addAction("Monochrome");
    colors->addAction("ANSI");
    auto* findButton = form->ToolBar()->addAction("F");
    findButton->setToolTip("Find");
    LanguageItems(*form)[0]->trigger();
    ASSERT_EQ(Ticked(*form), QStringList{"Test"});

    int checked = 0;
    ExpectMenusTranslated(*form, "t", checked);
    // Guards against a walk that matched too little to prove anything.
    EXPECT_GE(checked, 10); // five titles, Options, Exit, Colors and its items, Help items
    EXPECT_EQ(connect->text().toStdString(), "t Main 6");
    EXPECT_EQ(ToolByHint(*form, "Options")->toolTip().toStdString(), "t Hints 2");
    EXPECT_EQ(findButton->toolTip().toStdString(), "t Hints 3");
    EXPECT_EQ(ToolByHint(*form, "About Quorvel")->toolTip().toStdString(), "t Hints 10");
    // The panel text has a leading blank in front of the entry; the tooltip has none.
    EXPECT_EQ(form->StatusPanel(1)->text().toStdString(), " t Hints 13");
    EXPECT_EQ(form->StatusPanel(1)->toolTip().toStdString(), "t Hints 11");

    // Connected: the first File item takes the "Disconnect" entry.
    form->Client().State().Connected = true;
    // The state change alone does not alter the caption. Applying the language again picks entry 7
    // instead of 6.
    ApplyLanguage(*form);
    EXPECT_EQ(connect->text().toStdString(), "t Main 7");
}

TEST_F(LanguageUi, MissingHintShowsError) {
    auto lang = CompleteLanguage("t");
    // The count is 3 but entry 2, the hint for Options, is absent, so that button shows the error
    // text. The hint for About Quorvel is entry 10, beyond the count.
    lang["Hints"] = {{"Count", "3"}, {"1", "h1"}, {"3", "h3"}};
    home.WriteLanguage("Test.lng", lang);
    auto form = MakeForm();
    LanguageItems(*form)[0]->trigger();
    EXPECT_EQ(ToolByHint(*form, "Options")->toolTip(), "*error*");
    // Entries past the section's count leave the element as it was.
    EXPECT_EQ(ToolByHint(*form, "About Quorvel")->toolTip(), "About Quorvel");
}

TEST_F(LanguageUi, RegisteredMenusAndWidgets) {
    home.WriteLanguage("Test.lng", CompleteLanguage("t"));
    auto form = MakeForm();
    QMenu nick;
    nick.addAction("Whois");
    QMenu* ctcp = nick.addMenu("CTCP");
    ctcp->addAction("Finger");
    QMenu tab;
    // These items take their texts from different sections: the first three from Hints, Whowas
    // from NamePopup. The section is chosen per caption and not just per menu.
    tab.addAction("Close Active Tab");
    tab.addAction("Away");
    tab.addAction("Join");
    tab.addAction("Whowas");
    QMenu channel;
    channel.addAction("Topic");
    QLabel label("English");
    RegisterLanguageMenu(*form, &nick, "NamePopup");
    RegisterLanguageMenu(*form, &tab, "TabPopup");
    RegisterLanguageMenu(*form, &channel, "ChannelPopup");
    RegisterLanguageText(*form, "SendReceive", 2, &label);
    int hookRuns = 0;
    RegisterLanguageHook(*form, [&] { ++hookRuns; });
    LanguageItems(*form)[0]->trigger();
    EXPECT_EQ(nick.actions()[0]->text().toStdString(), "t NamePopup 1");
    EXPECT_EQ(ctcp->menuAction()->text().toStdString(), "t NamePopup 4");
    EXPECT_EQ(ctcp->actions()[0]->text().toStdString(), "t NamePopup 12");
    EXPECT_EQ(tab.actions()[0]->text().toStdString(), "t Hints 14");
    EXPECT_EQ(tab.actions()[1]->text().toStdString(), "t Hints 27");
    EXPECT_EQ(tab.actions()[2]->text().toStdString(), "t Hints 24");
    EXPECT_EQ(tab.actions()[3]->text().toStdString(), "t NamePopup 2");
    EXPECT_EQ(channel.actions()[0]->text().toStdString(), "t ChannelPopup 5");
    EXPECT_EQ(label.text().toStdString(), "t SendReceive 2");
    // One run in total, with registration and the language change counted together.
    EXPECT_EQ(hookRuns, 1);
}

TEST_F(LanguageUi, OptionsDialogOpenedAfterAChangeShowsTheNewTexts) {
    auto lang = CompleteLanguage("t");
    // The marker is kept in the file's text and filled with the ping time, 60 by default.
    lang["Options"]["50"] = "Ping every %s s";
    home.WriteLanguage("Test.lng", lang);
    auto form = MakeForm();
    TOptionsDialog before(*form, TOptionsPage::Connect);
    EXPECT_EQ(before.windowTitle(), "Options");
    LanguageItems(*form)[0]->trigger();
    EXPECT_EQ(before.windowTitle(), "Options"); // open dialogs keep their texts
    // The first dialog is ended before the next one opens, because an open dialog keeps sound
    // switched off in the shared settings.
    before.CancelClick();

    TOptionsDialog d(*form, TOptionsPage::Connect);
    EXPECT_EQ(d.windowTitle().toStdString(), "t Options 1");
    // The first seven tabs use entries 78 to 84 in order; the last two lie apart at 101 and 115.
    for (int p = 0; p < 7; ++p)
        EXPECT_EQ(d.Pages()->tabText(p).toStdString(), TranslatedText("t", "Options", 78 + p));
    EXPECT_EQ(d.Pages()->tabText(7).toStdString(), "t Options 101");
    EXPECT_EQ(d.Pages()->tabText(8).toStdString(), "t Options 115");
    EXPECT_EQ(d.findChild<QPushButton*>("BitBtn10")->text().toStdString(), "t Options 2");
    EXPECT_EQ(d.findChild<QCheckBox*>("CheckBoxPing")->text().toStdString(), "Ping every 60 s");
    // This caption stays as it is even though the file has complete sections.
    EXPECT_EQ(d.findChild<QCheckBox*>("CheckBoxSSL")->text(), "SSL");
    auto* events = d.findChild<QListWidget*>("ListBox5");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(events->item(i)->text().toStdString(), TranslatedText("t", "Options", 55 + i));
    // Row 19 uses entry 55 + 19 = 74, and the name is stored in the settings as well as shown in
    // the list.
    EXPECT_EQ(form->Client().Settings().SoundEventNames[19], "t Options 74");
    EXPECT_EQ(d.findChild<QPushButton*>("Button2")->text().toStdString(), "t Options 52");
    d.CancelClick();
}

TEST_F(LanguageUi, EntriesCannotInjectMarkup) {
    auto lang = CompleteLanguage("t");
    // Two routes are covered. Qt tooltips accept rich text, so the hint has to be escaped; the
    // label keeps the raw text and relies on its plain text format.
    lang["Options"]["75"] = "<img src=x><b>bold</b>";
    lang["Hints"]["2"] = "<a href='x'>link</a>";
    home.WriteLanguage("Test.lng", lang);
    auto form = MakeForm();
    LanguageItems(*form)[0]->trigger();
    QString tip = ToolByHint(*form, "Options")->toolTip();
    EXPECT_FALSE(tip.contains("<a href")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("&lt;a href")) << tip.toStdString();
    TOptionsDialog d(*form, TOptionsPage::Connect);
    // Without this flag the loop would pass when no label carries the entry.
    bool found = false;
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->text() == "<img src=x><b>bold</b>") {
            found = true;
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }
    EXPECT_TRUE(found);
    d.CancelClick();
}

TEST_F(LanguageUi, TheTickedLanguageIsWhatTheSettingsFileKeeps) {
    home.WriteLanguage("Deutsch.lng", CompleteLanguage("de"));
    home.Write("quorvel.ini", "[Main]\r\nLanguage=Klingon\r\n");
    {
        auto form = MakeForm(); // "Klingon" matches nothing: no item is ticked
        EXPECT_TRUE(Ticked(*form).isEmpty());
    }
    // A name that matches no file must not be overwritten just because a window was opened and
    // closed.
    EXPECT_EQ(TIniFile(home.Path() + "/quorvel.ini").ReadString("Main", "Language", ""), "Klingon");
    {
        auto form = MakeForm();
        LanguageItems(*form)[0]->trigger();
    }
    EXPECT_EQ(TIniFile(home.Path() + "/quorvel.ini").ReadString("Main", "Language", ""), "Deutsch");
    auto form = MakeForm(); // chosen again at start-up from the setting
    EXPECT_EQ(Ticked(*form), QStringList{"Deutsch"});
    EXPECT_EQ(form->FileMenu()->title().toStdString(), "de Main 1");
}
