/*
 * Sends mouse, context menu and selection events to a tabbed window and checks what they lead to:
 * quoted nicks in the input line, opened addresses, popup menus, sent IRC commands and copied
 * text. TOutputMenus is set up on the tabs by the fixture; a right click on a name leaves it in
 * client.MenuNick and opens the menu whose items act on it. Settings().Tabbed, the multipage mode,
 * decides whether words in square brackets need a modifier key.
 */
#include "windows_ui/ui_fixture.h"

#include "display/chat_windows.h"
#include "display/output_pipeline.h"
#include "display/ui/output_menus.h"
#include "display/ui/user_list_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Window 0 is the server window, beside a channel and a private tab. Connected is set by hand,
// with no server behind it, and OpenUrl is replaced so that addresses land in opened, in click
// order, and no browser starts.
struct Fixture : UiTabs {
    TOutputMenus* menus = nullptr;
    std::vector<QUrl> opened;

    Fixture() : UiTabs({"#chan", "carol"}) {
        client.Settings().QuoteMask = "%s,";
        client.Settings().AutoSelection = true;
        client.State().Connected = true;
        menus = new TOutputMenus(client, tabs, &window);
        menus->OpenUrl = [this](const QUrl& u) { opened.push_back(u); };
    }
    // Menus opened with popup can still be showing when a test ends, so they are closed before the
    // base class takes the window apart.
    ~Fixture() {
        for (QMenu* m : window.findChildren<QMenu*>())
            m->hide();
    }
    TRichOutputView* View(const std::string& name) {
        return dynamic_cast<TRichOutputView*>(W().At(W().Find(name)).OutputView.get());
    }
    // Shows tab `name` with the given lines.
    TRichOutputView* Show(const std::string& name, std::initializer_list<const char*> lines) {
        W().SetActive(W().Find(name));
        TRichOutputView* v = View(name);
        for (const char* l : lines)
            v->AppendLine(l, TCharFormat{});
        // The lines have to be in the document and laid out before CharacterRect can tell where a
        // click must land.
        v->Flush();
        QApplication::processEvents();
        return v;
    }
    // The middle of the character at view position `at`.
    static QPoint At(TRichOutputView* v, int at) { return v->CharacterRect(at).center(); }
    // Aims at the second character of the first match: for [x] that is the x, for a@b@ the first
    // @. Missing text fails the test but does not stop it: the index is then -1, and position 0 is
    // used.
    static QPoint Find(TRichOutputView* v, const char* text) {
        int at = static_cast<int>(v->PlainText().indexOf(QString::fromLatin1(text)));
        EXPECT_GE(at, 0) << text;
        return At(v, at + 1);
    }
    // Children are searched at every depth, so an item inside a submenu is found too. The second
    // loop catches actions that were added to the menu but belong to another parent.
    QAction* Item(QMenu* menu, const char* name) {
        for (QAction* a : menu->findChildren<QAction*>(name))
            return a;
        for (QAction* a : menu->actions())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }
    // rfind with position 0 can match only at the start, so this is a prefix test: WHOIS bob also
    // accepts a line with more parameters after it.
    bool SentLine(const std::string& line) {
        for (const std::string& s : Sent)
            if (s.rfind(line, 0) == 0)
                return true;
        return false;
    }
};

TEST(OutputClicks, ClickOnBracketedNickQuotesIt) {
    Fixture f;
    TRichOutputView* v = f.Show("#chan", {"<bob> hi there"});
    f.host.SetInputLineText("hello");
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, f.Find(v, "bob"));
    // The mask turns bob into "bob," and a blank separates it from the text already there. The
    // cursor ends up behind hello, so typing continues at the end.
    EXPECT_EQ(f.host.InputLineText(), "bob, hello");
    EXPECT_EQ(f.host.Input->textCursor().position(), f.host.Input->toPlainText().size());
    // A plain word does nothing without a modifier in multipage mode; a click past the text neither.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, f.Find(v, "there"));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(5, v->viewport()->height() - 3));
    EXPECT_EQ(f.host.InputLineText(), "bob, hello");
}

TEST(OutputClicks, KnownNickInSquareBracketsKeepsThem) {
    Fixture f;
    f.W().At(f.W().Find("#chan")).UserList->Add("[x]");
    TRichOutputView* v = f.Show("#chan", {"* [x] waves, [y] too"});
    f.host.SetInputLineText("");
    // Shift is needed for square brackets in multipage mode.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ShiftModifier, f.Find(v, "[x]"));
    // [x] is in the user list, so its brackets belong to the nick; [y] is not, so there the
    // brackets are dropped and just y is quoted.
    EXPECT_EQ(f.host.InputLineText(), "[x], ");
    f.host.SetInputLineText("");
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ShiftModifier, f.Find(v, "[y]"));
    EXPECT_EQ(f.host.InputLineText(), "y, ");
}

TEST(OutputClicks, CtrlClickOpensOnlyWebAndMailAddresses) {
    Fixture f;
    TRichOutputView* v = f.Show("#chan", {"see WwW.example.org or a@b@c.d and bob@mail.example"});
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, f.Find(v, "WwW"));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, f.Find(v, "a@b@"));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, f.Find(v, "bob@"));
    ASSERT_EQ(f.opened.size(), 2u);
    EXPECT_EQ(f.opened[0].toString().toStdString(), "http://www.example.org");
    EXPECT_EQ(f.opened[1].toString().toStdString(), "mailto:bob@mail.example");
}

TEST(OutputClicks, CtrlClickOnChannelInServerWindowMakesItTheTarget) {
    Fixture f;
    TRichOutputView* v = f.Show(f.W().At(0).WindowName, {"You are on [#chan] now"});
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, f.Find(v, "#chan"));
    EXPECT_EQ(f.client.ActiveWindowName, "#chan");
}

TEST(OutputMenusTest, RightClickOpensNickMenuAndItsItemsAct) {
    Fixture f;
    TRichOutputView* v = f.Show("#chan", {"<@bob> hi"});
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, f.Find(v, "bob"));
    EXPECT_EQ(f.client.MenuNick, "bob");
    ASSERT_TRUE(f.menus->NickMenu()->isVisible());
    QAction* whois = f.Item(f.menus->NickMenu(), "Whois1");
    ASSERT_TRUE(whois);
    EXPECT_EQ(whois->text(), "Whois bob");
    EXPECT_FALSE(f.Item(f.menus->NickMenu(), "log2")->isVisible());
    whois->trigger();
    EXPECT_TRUE(f.SentLine("WHOIS bob"));
    f.menus->NickMenu()->hide();

    // The order of the menu.
    QStringList names;
    // Separators are tested first because they have no submenu to ask for a name. An entry without
    // a name of its own is taken to be a submenu and gives that menu's name.
    for (QAction* a : f.menus->NickMenu()->actions())
        names << (a->isSeparator()            ? QString("-")
                  : a->objectName().isEmpty() ? a->menu()->objectName()
                                              : a->objectName());
    EXPECT_EQ(names.join(' ').toStdString(), "Whois1 Whowas2 Query1 - Control1 CTCP2 - DCCSendFile1 - log2");
}

TEST(OutputMenusTest, RightClickOnChannelOpensChannelMenu) {
    Fixture f;
    TRichOutputView* v = f.Show(f.W().At(0).WindowName, {"invited to [#other]"});
    // In multipage mode a word in square brackets needs Ctrl or Shift.
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, f.Find(v, "#other"));
    EXPECT_FALSE(f.menus->ChannelMenu()->isVisible());
    f.client.Settings().Tabbed = false;
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, f.Find(v, "#other"));
    EXPECT_EQ(f.client.MenuNick, "#other");
    ASSERT_TRUE(f.menus->ChannelMenu()->isVisible());
    QAction* join = f.Item(f.menus->ChannelMenu(), "Join2");
    EXPECT_EQ(join->text(), "Join #other");
    join->trigger();
    EXPECT_TRUE(f.SentLine("JOIN #other"));
}

TEST(OutputMenusTest, UserListRightClickAndShiftClick) {
    Fixture f;
    int chan = f.W().Find("#chan");
    f.W().At(chan).UserList->Add("@dave");
    f.W().SetActive(chan);
    TUserListView* list = f.tabs->UserListView(chan);
    ASSERT_TRUE(list);
    // The nick went into the list behind the view, so the view must be refreshed before item 0
    // exists and has a rectangle to click.
    list->Refresh();
    QApplication::processEvents();
    QPoint p = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, p);
    EXPECT_EQ(f.client.MenuNick, "dave");
    EXPECT_TRUE(f.menus->NickMenu()->isVisible());
    f.menus->NickMenu()->hide();
    f.host.SetInputLineText("hi");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, p);
    EXPECT_EQ(f.host.InputLineText(), "dave, hi");
    // Below the items: nothing.
    f.client.MenuNick.clear();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(5, list->viewport()->height() - 2));
    EXPECT_EQ(f.client.MenuNick, "");
}

TEST(OutputMenusTest, TabMenuShowsItemsForTheActiveTabKind) {
    Fixture f;
    // Set after the fixture has built the menus, so the Join submenu has to take its items from
    // the setting later than its own creation.
    f.client.Settings().Channels = {"#one", "#two"};
    QMenu* menu = f.tabs->TabMenu();
    // False for a hidden item and also for one that does not exist. QAction::isVisible reports the
    // action's own flag, so it can be asked while the menu is closed.
    auto visible = [&](const char* name) { return f.Item(menu, name) && f.Item(menu, name)->isVisible(); };

    f.W().SetActive(0);
    f.menus->UpdateTabMenu();
    EXPECT_FALSE(f.tabs->CloseAction()->isVisible());
    EXPECT_TRUE(visible("Info1"));
    EXPECT_FALSE(visible("Names3"));
    EXPECT_FALSE(visible("Whois2"));

    f.W().SetActive(f.W().Find("#chan"));
    f.menus->UpdateTabMenu();
    EXPECT_TRUE(f.tabs->CloseAction()->isVisible());
    EXPECT_TRUE(visible("Names3"));
    EXPECT_FALSE(visible("Info1"));
    f.Item(menu, "Names3")->trigger();
    EXPECT_TRUE(f.SentLine("NAMES #chan"));

    f.W().SetActive(f.W().Find("carol"));
    // Unlike the two steps above, this one does not call UpdateTabMenu: popping the menu up has to
    // bring its items and MenuNick up to date by itself.
    menu->popup(QPoint(10, 10));
    EXPECT_EQ(f.client.MenuNick, "carol");
    EXPECT_TRUE(visible("Whois2"));
    EXPECT_EQ(f.Item(menu, "Whois2")->text(), "Whois carol");
    EXPECT_FALSE(visible("Names3"));
    menu->hide();

    // The Join submenu lists the channel list; its items join.
    ASSERT_EQ(f.menus->TabJoinMenu()->actions().size(), 2);
    f.menus->TabJoinMenu()->actions()[1]->trigger();
    EXPECT_TRUE(f.SentLine("JOIN #two"));
    // The menu's own items stay in front of the log item.
    EXPECT_EQ(menu->actions().back(), f.tabs->LogAction());
    EXPECT_EQ(menu->actions().front(), f.tabs->CloseAction());
}

TEST(OutputMenusTest, TabMenuActsOnTheTabThatWasRightClicked) {
    Fixture f;
    QMenu* menu = f.tabs->TabMenu();
    f.W().SetActive(0);
    QApplication::processEvents();
    const int chan = f.W().Find("#chan");
    QContextMenuEvent click(QContextMenuEvent::Mouse, f.Bar()->tabRect(chan).center(),
                            f.Bar()->mapToGlobal(f.Bar()->tabRect(chan).center()));
    // sendEvent returns only after the event is handled, so the menu can be checked right away.
    // Window 0 was active until here, so finding chan active proves that the click switched tabs.
    QApplication::sendEvent(f.Bar(), &click);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(f.W().ActiveIndex(), chan);
    EXPECT_TRUE(f.Item(menu, "Names3")->isVisible());
    EXPECT_FALSE(f.Item(menu, "Info1")->isVisible());
    f.Item(menu, "Names3")->trigger();
    EXPECT_TRUE(f.SentLine("NAMES #chan"));
    menu->hide();
    // Beside the tabs: the menu of the active tab, which stays.
    QContextMenuEvent beside(QContextMenuEvent::Mouse, QPoint(f.Bar()->width() - 2, 2),
                             f.Bar()->mapToGlobal(QPoint(f.Bar()->width() - 2, 2)));
    QApplication::sendEvent(f.Bar(), &beside);
    EXPECT_EQ(f.W().ActiveIndex(), chan);
    menu->hide();
}

TEST(OutputMenusTest, CopyOnSelectButNotOnNewLines) {
    Fixture f;
    TRichOutputView* v = f.Show("#chan", {"first line", "second line"});
    QClipboard* clip = QApplication::clipboard();
    // A marker text: if it is still there after a step, that step copied nothing. It is put back
    // before the new line is appended, while "first" is the last text selected.
    clip->setText("before");
    v->Select(0, 5);
    EXPECT_EQ(clip->text(), "first");
    clip->setText("before");
    v->AppendLine("third line", TCharFormat{});
    v->Flush();
    EXPECT_EQ(clip->text(), "before");
    // While output is being written, a selection change is not copied.
    f.client.Output().OutputBusy = true;
    v->Select(6, 10);
    EXPECT_EQ(clip->text(), "before");
    f.client.Output().OutputBusy = false;
    f.client.Settings().AutoSelection = false;
    v->Select(0, 3);
    EXPECT_EQ(clip->text(), "before");
}

TEST(OutputClicks, SelectionMarksAndReleaseEndsIt) {
    Fixture f;
    TRichOutputView* v = f.Show("#chan", {"some text to select"});
    v->Select(0, 4);
    // A move during a drag has no button of its own, just the left one among the held buttons.
    // With text selected it sets SelectingSince to 0 or more; the release puts back -1, which
    // means no selection is under way.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(v->viewport(), &move);
    EXPECT_GE(f.client.SelectingSince, 0);
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(f.client.SelectingSince, -1);
}

TEST(OutputClicks, HandOverAngledNick) {
    Fixture f;
    TRichOutputView* v = f.Show("#chan", {"<bob> plain [x]"});
    // Moves with no button held, so this is hovering and not dragging, and returns the cursor
    // shape the view chose. A nick in angle brackets gets the hand without a modifier, a plain
    // word needs Ctrl, and [x] gets it without one only when multipage mode is off.
    auto moveTo = [&](const char* text, Qt::KeyboardModifiers mods = {}) {
        QPoint p = f.Find(v, text);
        QMouseEvent move(QEvent::MouseMove, p, v->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         mods);
        QApplication::sendEvent(v->viewport(), &move);
        return v->viewport()->cursor().shape();
    };
    EXPECT_EQ(moveTo("bob"), Qt::PointingHandCursor);
    EXPECT_NE(moveTo("plain"), Qt::PointingHandCursor);
    EXPECT_EQ(moveTo("plain", Qt::ControlModifier), Qt::PointingHandCursor);
    EXPECT_NE(moveTo("[x]"), Qt::PointingHandCursor);
    f.client.Settings().Tabbed = false;
    EXPECT_EQ(moveTo("[x]"), Qt::PointingHandCursor);
}

} // namespace
