/*
 * Drives the text search of the output view through its dialog and checks the selection, the
 * status text and the remembered search text. A test fills the #chan view, opens the dialog with
 * FindText1Click, sets text and options and starts with FindFromDialog; FindNext1Click then
 * continues from the match found. A search that runs out clears FindTextValue, and with that empty
 * a further FindNext1Click leaves the selection where it is.
 */
#include "windows_ui/ui_fixture.h"

#include "display/ui/find_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

TEST(FindDialogTest, WholeWordFindNextWalksOccurrencesThenStops) {
    UiTabs f({"#chan"});
    f.W().SetActive(f.W().Find("#chan"));
    auto* view = dynamic_cast<TRichOutputView*>(f.W().Active().OutputView.get());
    view->AppendLine("cat concat", TCharFormat{});
    view->AppendLine("the cat and cat.", TCharFormat{});
    // A window action that holds Ctrl+V. Its shortcut is empty while the dialog is shown and comes
    // back once the dialog is hidden.
    auto* paste = new QAction("Paste", &f.window);
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));

    auto* find = new TOutputFind(f.client, &f.window);
    find->FindText1Click();
    EXPECT_TRUE(find->Dialog()->isVisible());
    EXPECT_TRUE(paste->shortcut().isEmpty());
    find->Dialog()->TextEdit()->setText("cat");
    find->Dialog()->WholeWord()->setChecked(true);
    find->FindFromDialog();
    EXPECT_EQ(view->Selection().Start(), 0);
    find->FindNext1Click();
    // The first line fills positions 0 to 9 and its line break is 10, so the second starts at 11
    // and its matches are at 11 + 4 = 15 and 11 + 12 = 23. The cat inside concat, at 7, is passed
    // over as it is no whole word.
    EXPECT_EQ(view->Selection().Start(), 15);
    EXPECT_EQ(view->Selection().Text().toStdString(), "cat");
    find->FindNext1Click();
    EXPECT_EQ(view->Selection().Start(), 23);
    EXPECT_EQ(find->FindTextValue, "cat");
    EXPECT_TRUE(find->Dialog()->Status()->text().isEmpty());
    find->FindNext1Click();
    EXPECT_EQ(find->FindTextValue, "");
    EXPECT_EQ(find->Dialog()->Status()->text(), "No more matches for \"cat\".");
    find->FindNext1Click(); // nothing to search for
    EXPECT_EQ(view->Selection().Start(), 23);

    find->Dialog()->hide();
    EXPECT_EQ(paste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));

    // An empty text searches for nothing.
    find->Dialog()->TextEdit()->setText("");
    find->FindFromDialog();
    EXPECT_EQ(find->FindTextValue, "");
}

// The view counts UTF-16 units: an emoji before the match takes two, and the selection still
// covers exactly the match.
TEST(FindDialogTest, SelectsTheMatchBehindWideCharacters) {
    UiTabs f({"#chan"});
    f.W().SetActive(f.W().Find("#chan"));
    auto* view = dynamic_cast<TRichOutputView*>(f.W().Active().OutputView.get());
    view->AppendLine("\xF0\x9F\x98\x80 Cat \xF0\x9F\x98\x80 cat", TCharFormat{});
    auto* find = new TOutputFind(f.client, &f.window);
    find->FindText1Click();
    find->Dialog()->TextEdit()->setText("CAT");
    find->FindFromDialog();
    // The emoji is units 0 and 1 and the blank is 2, so Cat starts at 3; the second emoji takes 7
    // and 8, which puts the last match at 10. CAT finds both because case is ignored here.
    EXPECT_EQ(view->Selection().Start(), 3);
    EXPECT_EQ(view->Selection().Text(), "Cat");
    find->FindNext1Click();
    EXPECT_EQ(view->Selection().Start(), 10);
    EXPECT_EQ(view->Selection().Text(), "cat");
}

// Nothing found says so in the dialog; F3 without the dialog brings it up to say it.
TEST(FindDialogTest, SaysWhenNothingIsFound) {
    UiTabs f({"#chan"});
    f.W().SetActive(f.W().Find("#chan"));
    auto* view = dynamic_cast<TRichOutputView*>(f.W().Active().OutputView.get());
    view->AppendLine("only dogs here", TCharFormat{});
    auto* find = new TOutputFind(f.client, &f.window);
    find->FindText1Click();
    find->Dialog()->TextEdit()->setText("cat");
    find->FindFromDialog();
    EXPECT_EQ(find->Dialog()->Status()->text(), "\"cat\" was not found.");
    EXPECT_EQ(find->FindTextValue, "");
    find->Dialog()->TextEdit()->setText("dogs");
    find->FindFromDialog();
    EXPECT_TRUE(find->Dialog()->Status()->text().isEmpty());
    find->Dialog()->hide();
    find->FindNext1Click();
    EXPECT_TRUE(find->Dialog()->isVisible());
    EXPECT_EQ(find->Dialog()->Status()->text(), "No more matches for \"dogs\".");
}

} // namespace
