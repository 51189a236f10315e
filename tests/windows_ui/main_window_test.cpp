/*
 * Builds the real main window over a temporary home directory and checks the tab row and multipage
 * menu item it starts with.
 */
#include "app/client.h"
#include "app/ui/main_window.h"
#include "display/ui/tabs_view.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MainWindow, HasTheTabRowAndTheMultipageItem) {
    QTemporaryDir home;
    qputenv("QUORVEL_HOME", home.path().toUtf8());
    {
        // The inner block destroys the form before the variable is unset and the directory is
        // deleted.
        TMainWindow form;
        auto* tabs = form.findChild<TTabsView*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->TabBar()->count(), 1);
        EXPECT_EQ(tabs->TabBar()->tabText(0), "localhost");
        QAction* item = form.ViewMenu()->findChild<QAction*>("Pause1");
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(form.ViewMenu()->actions().contains(item));
        EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F12));
        EXPECT_TRUE(item->isChecked());
    }
    qunsetenv("QUORVEL_HOME");
}
