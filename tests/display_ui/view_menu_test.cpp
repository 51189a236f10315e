/*
 * Triggers the view menu's actions in a real main window and checks that the settings, the server
 * view and the window layout follow. Actions are looked up by object name, so renaming one breaks
 * these tests. Each test gets a new window with a temporary directory as its home, which keeps the
 * user's own settings out of it.
 */
#include "app/client.h"
#include "app/ui/main_window.h"
#include "display/output_pipeline.h"
#include "display/ui/rich_output_view.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ViewMenuTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    std::unique_ptr<TMainWindow> form;
    void SetUp() override {
        // Both variables must be set before the window is built, so that its start-up already sees
        // the temporary directory.
        qputenv("QUORVEL_HOME", home.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
        form = std::make_unique<TMainWindow>();
    }
    QAction* Item(const char* name) {
        auto* a = form->findChild<QAction*>(name);
        // ASSERT cannot be used in a function that returns a value, so a missing action is
        // recorded as a failure and null is returned to the caller.
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    TSettings& S() { return form->Client().Settings(); }
    TRichOutputView& ServerView() {
        // The cast to a reference throws if the first window's view is of another type.
        return dynamic_cast<TRichOutputView&>(*form->Client().Windows().At(0).OutputView);
    }
};

TEST_F(ViewMenuTest, ItemsChangeTheSettingsTheyShow) {
    QAction* wrap = Item("WordWrap1");
    ASSERT_TRUE(wrap);
    EXPECT_EQ(wrap->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_TRUE(wrap->isChecked());
    wrap->trigger();
    EXPECT_FALSE(S().Wordwrap);
    EXPECT_FALSE(ServerView().WordWrap());

    // The three colour items exclude each other: choosing one stores its number, 0, 2 or 1 here,
    // and unchecks the one chosen before.
    Item("Monochrome1")->trigger();
    EXPECT_EQ(S().ColorScheme, 0);
    EXPECT_FALSE(Item("ANSI1")->isChecked());
    Item("ANSI1")->trigger();
    EXPECT_EQ(S().ColorScheme, 2);
    EXPECT_FALSE(Item("Monochrome1")->isChecked());
    Item("Colored1")->trigger();
    EXPECT_EQ(S().ColorScheme, 1);

    Item("Debug1")->trigger();
    EXPECT_TRUE(S().HackerMode);
    Item("Normal1")->trigger();
    EXPECT_FALSE(S().HackerMode);

    Item("Autoscroll1")->trigger();
    EXPECT_FALSE(S().AutoScroll);
}

TEST_F(ViewMenuTest, ClearScreenEmptiesTheActiveView) {
    QAction* clear = Item("ClearScreen1");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    form->Client().Output().ShowLine(form->Client().ServerWindowName(), ":01:something");
    ASSERT_GT(ServerView().Length(), 0);
    clear->trigger();
    EXPECT_EQ(ServerView().Length(), 0);
    form->Client().Output().ShowLine(form->Client().ServerWindowName(), ":01:again");
    // The tool bar has its own action for clearing; the line added just before gives it something
    // to remove.
    Item("ToolClearScreen")->trigger();
    EXPECT_EQ(ServerView().Length(), 0);
}

TEST_F(ViewMenuTest, InputConsoleTopAndBottom) {
    QPlainTextEdit* input = form->InputLine();
    auto* box = qobject_cast<QBoxLayout*>(input->parentWidget()->layout());
    ASSERT_NE(box, nullptr);
    // The input line starts as the last entry of the box, and moving it to the top and back must
    // restore exactly this index.
    const int last = box->count() - 1;
    EXPECT_EQ(box->indexOf(input), last);
    Item("Top1")->trigger();
    EXPECT_FALSE(S().Input);
    EXPECT_EQ(box->indexOf(input), 0);
    if (auto* tabs = form->findChild<QTabBar*>("PageControl1")) {
        // With the input line on top, the tabs take the shape for a bar below its pages.
        EXPECT_EQ(tabs->shape(), QTabBar::RoundedSouth);
    }
    Item("Bottom1")->trigger();
    EXPECT_TRUE(S().Input);
    EXPECT_EQ(box->indexOf(input), last);
}

} // namespace
