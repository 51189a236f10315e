// The connection's widgets in the real main window: menu item, toolbar buttons, F10, status
// panels, the idle step on the event loop, and the countdown number drawn over the server view.
#include "app/client.h"
#include "app/ui/main_window.h"
#include "protocol/server_link.h"
#include "support/script_server.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Returns true as soon as the condition holds and false once the time is up. The condition is
// tested first, so a state already reached costs no wait.
bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 3000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A real wait of the event loop: the idle step runs when the queue has run empty.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A main window with a home directory of its own. The directory is declared first and so outlives
// the window, and the destructor drops the window by hand so that it goes while the variable is
// still set.
struct Form {
    QTemporaryDir home;
    std::unique_ptr<TMainWindow> form;
    Form() {
        qputenv("QUORVEL_HOME", home.path().toUtf8());
        form = std::make_unique<TMainWindow>();
        form->show();
    }
    ~Form() {
        form.reset();
        qunsetenv("QUORVEL_HOME");
    }
    QAction* ToolAction(const char* name) { return form->ToolBar()->findChild<QAction*>(name); }
};

} // namespace

TEST(ConnectionUi, MenuItemToolbarButtonsAndShortcut) {
    Form f;
    QList<QAction*> file = f.form->FileMenu()->actions();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(file.first()->objectName(), "Connect1");
    EXPECT_EQ(file.first()->text(), "Connect");
    QAction* connect = nullptr;
    QAction* away = nullptr;
    for (QAction* a : f.form->ToolBar()->actions()) {
        if (a->toolTip() == "Connect/Disconnect")
            connect = a;
        if (a->toolTip() == "Away/Back")
            away = a;
    }
    EXPECT_NE(connect, nullptr);
    EXPECT_NE(away, nullptr);
    QAction* f10 = f.form->findChild<QAction*>("Away3");
    ASSERT_NE(f10, nullptr);
    EXPECT_EQ(f10->shortcut(), QKeySequence(Qt::Key_F10));
    // A shortcut works only when its action belongs to a widget. Being in the window's own list
    // makes F10 work without the tab menu being open.
    EXPECT_TRUE(f.form->actions().contains(f10));
    // The tab menu shows the same action, between separators, before its "log" item.
    auto* tabMenu = f.form->findChild<QMenu*>("PopupMenu3");
    ASSERT_NE(tabMenu, nullptr);
    QList<QAction*> items = tabMenu->actions();
    int at = static_cast<int>(items.indexOf(f10));
    // indexOf gives -1 for a missing action. This check and the one on the size below protect the
    // accesses to the neighbours.
    ASSERT_GT(at, 0);
    EXPECT_TRUE(items[at - 1]->isSeparator());
    ASSERT_LT(at + 2, items.size());
    EXPECT_TRUE(items[at + 1]->isSeparator());
    EXPECT_EQ(items[at + 2]->objectName(), "log1");
}

TEST(ConnectionUi, ConnectAndDisconnectFromTheMenu) {
    // The server never says a word, so being connected here does not depend on a registration
    // having been accepted.
    ScriptServer server([](ScriptConnection& conn) { conn.WaitClosed(); });
    Form f;
    auto& s = f.form->Client().Settings();
    s.Servers = {server.Address()};
    s.Reconnect = false;
    QAction* item = f.form->FileMenu()->actions().first();
    // The state is checked right after the trigger, with no wait between: connecting is finished
    // when the call returns. The same action serves both directions and only its text changes.
    item->trigger();
    ASSERT_TRUE(f.form->Client().State().Connected);
    EXPECT_EQ(item->text(), "Disconnect");
    EXPECT_EQ(f.form->StatusPanel(1)->text(), QString::fromStdString(" " + server.Address()));
    // No override cursor means that the busy cursor set for the connect was taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    item->trigger();
    EXPECT_FALSE(f.form->Client().State().Connected);
    EXPECT_EQ(item->text(), "Connect");
    EXPECT_EQ(f.form->StatusPanel(1)->text(), " Disconnected");
}

TEST(ConnectionUi, IdleStepRunsWhenTheQueueIsEmpty) {
    Form f;
    auto& c = f.form->Client();
    c.Settings().Nickname = "ann";
    c.ActiveWindowName = "bob";
    // Nothing tells the window about the new name. The title and the panel change only because the
    // idle step compares or reapplies them once the loop has nothing else to do.
    ASSERT_TRUE(WaitFor([&] { return f.form->windowTitle().startsWith("bob - Quorvel v3.97 [ann@"); }));
    EXPECT_EQ(f.form->StatusPanel(2)->text(), " bob");
}

TEST(ConnectionUi, ChangesRightAfterAnIdleStepAreAppliedSoonAfter) {
    Form f;
    auto& c = f.form->Client();
    c.Settings().Nickname = "ann";
    c.ActiveWindowName = "bob";
    ASSERT_TRUE(WaitFor([&] { return f.form->windowTitle().startsWith("bob - "); }));
    // Steps come at most every 100 ms: a change made right after one still reaches the title and
    // the panel, round after round.
    for (const char* name : {"carol", "dave", "erin"}) {
        c.ActiveWindowName = name;
        // Empties the queue straight after the change, probably before the next step is due. The
        // change must then be picked up by a later step, although no further event announces it.
        QApplication::processEvents();
        ASSERT_TRUE(WaitFor([&] { return f.form->windowTitle().startsWith(QString(name) + " - "); })) << name;
        EXPECT_EQ(f.form->StatusPanel(2)->text(), QString(" ") + name);
    }
}

TEST(ConnectionUi, CountdownNumberOverTheServerView) {
    Form f;
    auto& link = f.form->Client().Link();
    ASSERT_TRUE(link.CountdownPainter);
    // The painter is called directly, so no countdown has to run and the number is known.
    link.CountdownPainter(21);
    auto* view = dynamic_cast<QAbstractScrollArea*>(f.form->Client().Windows().At(0).OutputView.get());
    ASSERT_NE(view, nullptr);
    auto* patch = view->viewport()->findChild<QWidget*>("ReconnectCountdown");
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->size(), QSize(100, 70));
    EXPECT_EQ(patch->x(), view->viewport()->width() - 100);
    // The patch is 70 high and starts 80 above the lower edge, which leaves a gap of 10 below it.
    // To the right it touches the edge.
    EXPECT_EQ(patch->y(), view->viewport()->height() - 80);
    // Grabbing renders the patch itself. One clearly red pixel is enough, since the shape and the
    // smoothing of the digits depend on the font.
    QImage img = patch->grab().toImage();
    bool red = false;
    for (int y = 0; y < img.height() && !red; ++y)
        for (int x = 0; x < img.width() && !red; ++x) {
            QColor px = img.pixelColor(x, y);
            red = px.red() > 200 && px.green() < 60 && px.blue() < 60;
        }
    EXPECT_TRUE(red);
    link.CountdownPainter(0);
    // No event loop runs between the two lines, so zero must remove the patch at once and not
    // leave it to a deferred deletion.
    EXPECT_EQ(view->viewport()->findChild<QWidget*>("ReconnectCountdown"), nullptr);
}
