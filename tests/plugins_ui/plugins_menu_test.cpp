// The Plugins submenu of the Commands menu over the real main window on the offscreen platform.
#include "app/client.h"
#include "app/ui/main_window.h"
#include "plugins/plugins.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the Plugins submenu through a real main window and checks that its actions and the plugin
// model agree. Copies of the probe library go into a temporary home, and the window opened
// afterwards lists them; a library added later needs a ScanPlugins call to appear. Switching works
// in both directions: a triggered item or its shortcut changes the model, and a switch made in the
// model moves the tick.
const QString kBuilt = QStringLiteral(QUORVEL_BINARY_DIR "/plugins/");

// The window is built by Open rather than by SetUp, so each test first decides what the Plugins
// directory holds.
class PluginsMenu : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("QUORVEL_HOME", home.path().toLocal8Bit());
        ASSERT_TRUE(QDir(home.path()).mkpath("Plugins"));
    }
    void TearDown() override {
        // The window goes first, while its home directory and the variable still exist. The
        // deferred deletions are then run by hand, since no event loop runs between the tests to
        // do it.
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qunsetenv("QUORVEL_HOME");
    }
    void Install(const QString& name) {
        // QFile::copy does not overwrite, so a name can be installed only once per test.
        ASSERT_TRUE(QFile::copy(kBuilt + "test_probe.so", home.path() + "/Plugins/" + name));
    }
    void Open() {
        form = std::make_unique<TMainWindow>();
        form->show();
    }
    QAction* Item() { return form->findChild<QAction*>("TalkBot1"); }
    QList<QAction*> Items() { return Item()->menu()->actions(); }
    // The separator just before the submenu.
    QAction* Separator() {
        auto all = form->CommandsMenu()->actions();
        int i = all.indexOf(Item());
        // One test covers two cases: indexOf gives -1 when the submenu is absent and 0 when
        // nothing stands before it.
        return i > 0 ? all[i - 1] : nullptr;
    }

    QTemporaryDir home;
    std::unique_ptr<TMainWindow> form;
};

TEST_F(PluginsMenu, ItemsAreLowerCaseWithNumberedShortcutsAndTicks) {
    // Installed in reverse order and mixed case, so the expected list shows both the sorting and
    // the change of "Zeta.SO" to "zeta.so".
    Install("Zeta.SO");
    Install("alpha.so");
    Open();
    ASSERT_NE(Item(), nullptr);
    EXPECT_TRUE(Item()->isVisible());
    ASSERT_NE(Separator(), nullptr);
    EXPECT_TRUE(Separator()->isSeparator());
    EXPECT_TRUE(Separator()->isVisible());
    auto items = Items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "alpha.so");
    EXPECT_EQ(items[1]->text(), "zeta.so");
    EXPECT_EQ(items[0]->shortcut(), QKeySequence("Ctrl+1"));
    EXPECT_EQ(items[1]->shortcut(), QKeySequence("Ctrl+2"));

    items[1]->trigger();
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_TRUE(form->Client().Plugins().ItemTicked(1));
    items[1]->trigger();
    EXPECT_FALSE(items[1]->isChecked());

    // The model switching a plugin (the welcome, "/PLUGIN ") moves the tick as well.
    form->Client().Plugins().EnablePluginByName("alpha");
    EXPECT_TRUE(items[0]->isChecked());
}

TEST_F(PluginsMenu, CtrlDigitSwitchesFromTheInputLine) {
    Install("alpha.so");
    Open();
    QApplication::setActiveWindow(form.get());
    form->InputLine()->setFocus();
    // A shortcut with Qt's default context fires only in the active window, so the key clicks must
    // wait for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->InputLine(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(form->Client().Plugins().ItemTicked(0));
    EXPECT_TRUE(Items()[0]->isChecked());
    QTest::keyClick(form->InputLine(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_FALSE(form->Client().Plugins().ItemTicked(0));
}

TEST_F(PluginsMenu, AFailedLoadLeavesTheItemUnticked) {
    QFile bad(home.path() + "/Plugins/x.so");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The .so name is enough to be listed; the content matters only once the item is triggered and
    // the load fails.
    bad.write("no library");
    bad.close();
    Open();
    ASSERT_EQ(Items().size(), 1);
    Items()[0]->trigger();
    EXPECT_FALSE(Items()[0]->isChecked());
}

TEST_F(PluginsMenu, HiddenWhileEmptyAndRebuiltByAScan) {
    Open();
    ASSERT_NE(Item(), nullptr);
    EXPECT_FALSE(Item()->isVisible());
    EXPECT_FALSE(Separator()->isVisible());
    Install("alpha.so");
    form->Client().Plugins().ScanPlugins();
    EXPECT_TRUE(Item()->isVisible());
    EXPECT_TRUE(Separator()->isVisible());
    ASSERT_EQ(Items().size(), 1);
    Items()[0]->trigger();
    // A rescan that adds an item keeps the ticks.
    Install("beta.so");
    form->Client().Plugins().ScanPlugins();
    // Lets anything the rebuild handed to deleteLater go before the items are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Items().size(), 2);
    EXPECT_TRUE(Items()[0]->isChecked());
    EXPECT_FALSE(Items()[1]->isChecked());
}

TEST_F(PluginsMenu, ShutdownUnloadsThePlugins) {
    Install("alpha.so");
    Open();
    Items()[0]->trigger();
    ASSERT_TRUE(form->Client().Plugins().AnyPluginEnabled());
    form->CloseWithoutQuestion();
    // Checked while the window object still exists, so the unloading must come from the close and
    // not from the destructor.
    EXPECT_FALSE(form->Client().Plugins().AnyPluginEnabled());
}

} // namespace
