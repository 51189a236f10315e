/*
 * Builds the main window and triggers items of its View menu, looked up by caption, to check that
 * they open the find dialog and switch the toolbar. QUORVEL_HOME is pointed at a temporary
 * directory before the window is built, and the window is destroyed before that directory goes.
 */
#include "app/client.h"
#include "app/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// The mnemonic ampersands are removed from a copy of the text, so the menu itself is unchanged. An
// unknown caption gives null, which callers must assert on before use.
QAction* ViewItem(TMainWindow& form, const char* caption) {
    for (QAction* a : form.ViewMenu()->actions())
        if (a->text().remove('&') == caption)
            return a;
    return nullptr;
}

TEST(MainWindowItems, FindAndToolbarItemsOfTheViewMenu) {
    QTemporaryDir home;
    qputenv("QUORVEL_HOME", home.path().toLocal8Bit());
    auto form = std::make_unique<TMainWindow>();
    form->show();
    QAction* find = ViewItem(*form, "Find Text");
    ASSERT_TRUE(find);
    EXPECT_EQ(find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* next = ViewItem(*form, "Find Next");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_F3));
    find->trigger();
    auto* dialog = form->findChild<QDialog*>("FindDialog1");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    dialog->hide();

    QAction* toolbar = ViewItem(*form, "Toolbar");
    ASSERT_TRUE(toolbar);
    bool was = form->Client().Settings().ToolBar;
    toolbar->trigger();
    EXPECT_EQ(form->Client().Settings().ToolBar, !was);
    EXPECT_EQ(form->ToolBar()->isVisible(), !was);
    toolbar->trigger();
    EXPECT_EQ(form->ToolBar()->isVisible(), was);

    // Both context menus exist on the window.
    EXPECT_TRUE(form->findChild<QMenu*>("PopupMenu1"));
    EXPECT_TRUE(form->findChild<QMenu*>("PopupMenu2"));
    form.reset();
    // No event loop runs here, so anything released with deleteLater would stay alive until this
    // call delivers the deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
