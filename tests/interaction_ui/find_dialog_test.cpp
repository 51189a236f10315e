#include "windows_ui/ui_fixture.h"

#include "display/ui/find_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(FindDialogTest, WholeWordFindNextWalksOccurrencesThenStops) {
    UiTabs f({"#chan"});
    f.W().SetActive(f.W().Find("#chan"));
    auto* view = dynamic_cast<TRichOutputView*>(f.W().Active().OutputView.get());
    view->AppendLine("cat concat", TCharFormat{});
    view->AppendLine("the cat and cat.", TCharFormat{});
    auto* paste = new QAction("Paste", &f.window);
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));

    auto* find = new TOutputFind(f.client, &f.window);
    find->FindText1Click();
    EXPECT_TRUE(find->Dialog()->isVisible());
    EXPECT_TRUE(paste->shortcut().isEmpty());
    find->Dialog()->TextEdit()->setText("cat");
    find->Dialog()->WholeWord()->setChecked(true);
    find->FindFromDialog();
    EXPECT_EQ(view->Selection().selectionStart(), 0);
    find->FindNext1Click();
    EXPECT_EQ(view->Selection().selectionStart(), 15);
    EXPECT_EQ(view->Selection().selectedText().toStdString(), "cat");
    find->FindNext1Click();
    EXPECT_EQ(view->Selection().selectionStart(), 23);
    EXPECT_EQ(find->FindTextValue, "cat");
    find->FindNext1Click();
    EXPECT_EQ(find->FindTextValue, "");
    find->FindNext1Click(); // nothing to search for
    EXPECT_EQ(view->Selection().selectionStart(), 23);

    find->Dialog()->hide();
    EXPECT_EQ(paste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));

    // An empty text searches for nothing.
    find->Dialog()->TextEdit()->setText("");
    find->FindFromDialog();
    EXPECT_EQ(find->FindTextValue, "");
}

} // namespace
