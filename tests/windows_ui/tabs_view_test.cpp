/*
 * Drives the tab widget with synthetic mouse and key events and checks that the window model, the
 * tab row, the pages and the settings agree afterwards. All tests but the first build a UiTabs
 * fixture, whose tab 0 is the server window and whose named windows follow from 1. They act on it,
 * then read the result back through its order strings, the active index, the recorded protocol
 * lines or the widgets themselves. Pictures are compared as images of one size and format.
 */
#include "ui_fixture.h"

#include "display/chat_windows.h"
#include "display/ui/tab_images.h"
#include "display/ui/user_list_view.h"

#include <QDesktopServices>
#include <QMenu>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The point is in the bar's own coordinates, which the QTest mouse calls expect.
QPoint TabCenter(QTabBar* bar, int i) {
    return bar->tabRect(i).center();
}

// Press on tab `from`, move in small steps to tab `to`, release there.
void DragTab(QTabBar* bar, int from, int to) {
    // Both points are taken before the press, because tab rectangles can shift once the tabs start
    // to reorder.
    QPoint a = TabCenter(bar, from), b = TabCenter(bar, to);
    QTest::mousePress(bar, Qt::LeftButton, {}, a);
    // The steps end at a quarter, half, three quarters and the whole of the way, so the bar sees
    // movement between the tabs before the release.
    for (int k = 1; k <= 4; ++k)
        QTest::mouseMove(bar, a + (b - a) * k / 4);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, b);
}

int DarkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor c = img.pixelColor(x, y);
            // Fully transparent pixels are skipped, since their stored colour is usually black and
            // would count as dark.
            if (c.alpha() > 0 && c.lightness() < 128)
                ++n;
        }
    return n;
}

int OpaquePixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y).alpha() > 0;
    return n;
}

QImage IconImage(const QIcon& icon) {
    // QImage comparison also looks at the format, so both sides must be converted to the same one.
    return icon.pixmap(kTabImageSize, kTabImageSize).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(TabImages, FourDistinctPictures) {
    QImage img[4];
    for (int i = 0; i < 4; ++i) {
        img[i] = TabImagePicture(i).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(img[i].size(), QSize(16, 16));
    }
    EXPECT_EQ(OpaquePixels(img[0]), 0) << "the dark phase is empty";
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(OpaquePixels(img[i]), 40) << i;
    EXPECT_NE(img[1], img[2]);
    EXPECT_GT(DarkPixels(img[3]), DarkPixels(img[2]) + 10) << "the sheet with lines of text";
    // Number 7 is outside the four pictures and gives icon 0. Wrapping modulo 4 would have given
    // icon 3.
    EXPECT_EQ(IconImage(TabImageIcon(7)), IconImage(TabImageIcon(0)));
}

TEST(TabsView, TabsShowTheirPictureAsTheModelChangesIt) {
    UiTabs x{"#a"};
    // At rest the server tab shows picture 1 and a channel tab picture 2.
    EXPECT_EQ(IconImage(x.Bar()->tabIcon(0)), IconImage(TabImageIcon(1)));
    EXPECT_EQ(IconImage(x.Bar()->tabIcon(1)), IconImage(TabImageIcon(2)));
    // With activity pending, successive updates alternate the tab between picture 3 and the empty
    // picture 0, which makes it blink.
    x.W().At(1).ActivityCounter = 1;
    x.Mgr().UpdateActivityMarks();
    EXPECT_EQ(IconImage(x.Bar()->tabIcon(1)), IconImage(TabImageIcon(3)));
    x.Mgr().UpdateActivityMarks();
    EXPECT_EQ(IconImage(x.Bar()->tabIcon(1)), IconImage(TabImageIcon(0)));
}

TEST(TabsView, DragReordersButNeverTheServerTab) {
    UiTabs x{"#a", "#b", "#c"};
    // Tab 3 is #c. Dropped on position 1, it pushes #a and #b one place to the right.
    DragTab(x.Bar(), 3, 1);
    EXPECT_EQ(x.Order(), "localhost #c #a #b");
    // The model, the tab row and the page stack hold the order separately, so each is checked.
    EXPECT_EQ(x.BarOrder(), x.Order());
    EXPECT_TRUE(x.PagesFollowModel());
    EXPECT_EQ(x.W().ActiveIndex(), 1) << "the dragged tab was activated by the press";
    EXPECT_EQ(x.Bar()->currentIndex(), 1);

    DragTab(x.Bar(), 1, 0); // no drop on the server tab
    EXPECT_EQ(x.Order(), "localhost #c #a #b");
    DragTab(x.Bar(), 0, 2); // the server tab does not move
    EXPECT_EQ(x.Order(), "localhost #c #a #b");
    EXPECT_EQ(x.BarOrder(), x.Order());
}

TEST(TabsView, ShortMoveIsAClickNotADrag) {
    UiTabs x{"#a", "#b"};
    QPoint a = TabCenter(x.Bar(), 1);
    QTest::mousePress(x.Bar(), Qt::LeftButton, {}, a);
    // Two pixels stay below the distance at which a press turns into a drag.
    QTest::mouseMove(x.Bar(), a + QPoint(2, 0));
    QTest::mouseRelease(x.Bar(), Qt::LeftButton, {}, a + QPoint(2, 0));
    EXPECT_EQ(x.Order(), "localhost #a #b");
    EXPECT_EQ(x.client.ActiveWindowName, "#a");
}

TEST(TabsView, ClickOnServerTabKeepsTargetCtrlClickTakesIt) {
    UiTabs x{"#a"};
    QTest::mouseClick(x.Bar(), Qt::LeftButton, {}, TabCenter(x.Bar(), 1));
    EXPECT_EQ(x.client.ActiveWindowName, "#a");
    QTest::mouseClick(x.Bar(), Qt::LeftButton, {}, TabCenter(x.Bar(), 0));
    EXPECT_EQ(x.W().ActiveIndex(), 0);
    // The visible tab and the target window are separate state: a plain click on the server tab
    // changes the first and leaves the second at #a.
    EXPECT_EQ(x.client.ActiveWindowName, "#a");
    QTest::mouseClick(x.Bar(), Qt::LeftButton, Qt::ControlModifier, TabCenter(x.Bar(), 0));
    EXPECT_EQ(x.client.ActiveWindowName, "localhost");
}

TEST(TabsView, ShiftClickQuotesTheNameIntoTheInputLine) {
    UiTabs x{"bob"};
    x.host.Input->setPlainText("hello");
    QTest::mouseClick(x.Bar(), Qt::LeftButton, Qt::ShiftModifier, TabCenter(x.Bar(), 1));
    EXPECT_EQ(x.host.Input->toPlainText(), "bob, hello");
    // "bob, hello" has ten characters, so position 10 is behind the last one.
    EXPECT_EQ(x.host.Input->textCursor().position(), 10) << "caret at the end";
}

TEST(TabsView, CtrlTabCtrlShiftTabAndCtrlF4FromTheInputLine) {
    UiTabs x{"#a", "bob"};
    QWidget* input = x.host.Input;
    QTest::keyClick(input, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(x.W().ActiveIndex(), 1);
    // Qt reports Shift+Tab as Key_Backtab, so the test sends that key together with the Shift
    // modifier.
    QTest::keyClick(input, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(x.W().ActiveIndex(), 0);
    QTest::keyClick(input, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(x.W().ActiveIndex(), 2) << "before the server window comes the last tab";
    QTest::keyClick(input, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(x.W().ActiveIndex(), 0);
    EXPECT_EQ(x.host.Input->toPlainText(), "") << "the keys are consumed";

    // Moves from the server window to #a, so that Ctrl+F4 has a channel to close and a PART to
    // send.
    QTest::keyClick(input, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(x.Order(), "localhost bob");
    EXPECT_EQ(x.BarOrder(), x.Order());
    EXPECT_EQ(x.Sent, std::vector<std::string>{"PART #a"});
    EXPECT_TRUE(x.PagesFollowModel());
}

TEST(TabsView, ChannelPageHasUserListBehindTwoPixelSplitter) {
    UiTabs x{"#a", "bob"};
    x.Mgr().SelectTab(1);
    QSplitter* page = x.tabs->Page(1);
    ASSERT_EQ(page->count(), 2);
    EXPECT_EQ(page->handleWidth(), 2);
    // Lets the event loop lay out the newly shown page before its widths are read.
    QTest::qWait(20);
    EXPECT_EQ(page->widget(1)->width(), 150);
    EXPECT_EQ(x.tabs->Page(2)->count(), 1) << "private windows have no user list";
    EXPECT_EQ(x.tabs->UserListView(2), nullptr);

    // drag the handle 60 px to the left: the list grows, UsersWidth follows
    QSplitterHandle* handle = page->handle(1);
    QPoint c = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, c);
    QTest::mouseMove(handle, c - QPoint(60, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, c - QPoint(60, 0));
    // The list starts at 150 px and gains the 60 px of the drag. One pixel of rounding is allowed.
    EXPECT_NEAR(page->widget(1)->width(), 210, 1);
    EXPECT_EQ(x.client.Settings().UsersWidth, page->widget(1)->width());

    // far to the right: the list keeps 100 px
    c = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, c);
    QTest::mouseMove(handle, c + QPoint(700, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, c + QPoint(700, 0));
    EXPECT_EQ(page->widget(1)->width(), 100);
    // The setting stores the limited width, not the one the mouse asked for.
    EXPECT_EQ(x.client.Settings().UsersWidth, 100);

    // new channel windows use the width
    x.Mgr().CreateChatWindow("#new");
    // Index 3 is #new, after localhost, #a and bob.
    x.Mgr().SelectTab(3);
    QTest::qWait(20);
    EXPECT_EQ(x.tabs->Page(3)->widget(1)->width(), 100);
}

TEST(TabsView, UserListFollowsTheModelAndReportsDoubleClicks) {
    UiTabs x{"#a"};
    x.Mgr().SelectTab(1);
    // The names go into the model only. The view has to pick them up by itself.
    TUserList& list = *x.W().At(1).UserList;
    list.Add("zed");
    list.Add("@op");
    list.Add("Alice");
    TUserListView* view = x.tabs->UserListView(1);
    QTest::qWait(10);
    // Added as zed, @op, Alice, the names must show as @op, Alice, zed: the operator first, then
    // by name.
    ASSERT_EQ(view->count(), 3);
    EXPECT_EQ(view->item(0)->text(), "@op");
    EXPECT_EQ(view->item(2)->text(), "zed");

    int window = -1;
    std::string text;
    QObject::connect(x.tabs, &TTabsView::UserListDoubleClicked, [&](int w, const std::string& t) {
        window = w;
        text = t;
    });
    QRect r = view->visualItemRect(view->item(1));
    ASSERT_FALSE(r.isEmpty()) << view->isVisible();
    // Item rectangles are in viewport coordinates and the viewport receives the mouse events, so
    // the clicks go there and not to the list widget.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(window, 1);
    EXPECT_EQ(text, "Alice");

    // the list and its view go with their window
    x.Mgr().Close1Click();
    EXPECT_EQ(x.tabs->UserListView(1), nullptr);
    // Runs events still pending for the closed page, so that a late access to the removed list
    // would show up here.
    QTest::qWait(10);
}

TEST(TabsView, MultipageModeMenuItem) {
    UiTabs x{"#a", "#b"};
    QMenu view;
    view.addAction("Word Wrap");
    QAction* after = view.addAction("Autoscroll");
    QAction* item = x.tabs->InstallMultipageItem(&view);
    ASSERT_NE(item, nullptr);
    // The item goes in directly before Autoscroll, which moves from index 1 to 2.
    EXPECT_EQ(view.actions().indexOf(item), 1);
    EXPECT_EQ(view.actions().indexOf(after), 2);
    EXPECT_EQ(item->text(), "Multipage Mode");
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_TRUE(item->isChecked());

    // Triggering a checkable action flips its check mark first, so after the answer No the mark
    // must be set back and all three windows kept.
    x.host.Answers = {TAnswer::No};
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(x.W().Count(), 3);

    x.host.Answers = {TAnswer::Yes};
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(x.client.Settings().Tabbed);
    EXPECT_EQ(x.BarOrder(), "localhost");
    EXPECT_EQ(x.tabs->Pages()->count(), 1);
    // The channels disappear without a PART being sent.
    EXPECT_TRUE(x.Sent.empty());
    // One question for each trigger, the refused one included.
    EXPECT_EQ(x.host.Questions, 2);
}

namespace {
// QDesktopServices calls its handler slot by name, which takes a QObject with Q_OBJECT. That is
// why the generated moc file is included at the end of this source.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};
} // namespace

TEST(TabsView, LogItemOfTheTabMenu) {
    QTemporaryDir home;
    // Set before the client exists, so that its logs land in the temporary directory.
    qputenv("QUORVEL_HOME", home.path().toUtf8());
    {
        UiTabs x{"#c"};
        x.client.Logs().ApplyLogPath();
        x.Mgr().SelectTab(1);
        x.tabs->UpdateTabMenu();
        // No log of #c has been written yet, so the item and its separator stay hidden.
        EXPECT_FALSE(x.tabs->LogAction()->isVisible());
        EXPECT_FALSE(x.tabs->LogSeparator()->isVisible());

        x.client.Logs().OpenLog("#c.log");
        // Closing leaves the file on disk. The menu item must appear although the log is no longer
        // open.
        x.client.Logs().CloseAllLogs();
        x.tabs->UpdateTabMenu();
        EXPECT_TRUE(x.tabs->LogAction()->isVisible());
        EXPECT_TRUE(x.tabs->LogSeparator()->isVisible());
        EXPECT_EQ(x.tabs->LogAction()->text(), "#c.log");

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        x.tabs->LogAction()->trigger();
        // Unregistered before the ASSERT below, which leaves the test on failure and would
        // otherwise keep a handler pointing at the destroyed catcher.
        QDesktopServices::unsetUrlHandler("file");
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls[0].toLocalFile(), home.path() + "/Logs/#c.log");

        x.tabs->CloseAction()->trigger();
        EXPECT_EQ(x.Order(), "localhost");
    }
    qunsetenv("QUORVEL_HOME");
}

#include "tabs_view_test.moc"
